#pragma once

#include "widgets/page.h"

#include <QPointer>

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace kegui {

class ColorButton;
class StringGrid;
class SubjectDetailPage;

// Two look-ups of the subject-detail sheet. The rule browser p_desg lists the
// subjects of any class and program of the rule year and hands a double-clicked
// one to the subject panel's add; the sheet tab_subj_overlap "overlap科目" lists
// every use in the year of a subject with the panel's name and credits.
// Both only read.
class OverlapPage : public Page {
    Q_OBJECT
public:
    // The rule browser p_desg lies on the subject sheet `subjects`; the
    // overlap sheet is opened from its panel.
    OverlapPage(TDM& dm, Session& session, SubjectDetailPage& subjects);

    // The rule browser, built into p_desg of the subject-detail sheet.
    QComboBox* cmb_frdep = nullptr;
    QComboBox* cmb_class = nullptr;
    QComboBox* cmb_desg_program = nullptr;
    QLineEdit* e_qsubj = nullptr;
    ColorButton* ColorButton7 = nullptr;
    ColorButton* ColorButton8 = nullptr;
    StringGrid* adg_desg = nullptr;

    // The overlap sheet.
    QGroupBox* grp_overlap = nullptr;
    ColorButton* ColorButton22 = nullptr;
    StringGrid* adg_overlap = nullptr;

    void btn_desgClick();
    void cmb_frdepChange();
    void cmb_classChange();
    void cmb_desg_programChange();
    void ColorButton7Click();
    void adg_desgDblClickCell(int row, int column);
    void ColorButton8Click();
    void btn_voerlapClick();
    void ColorButton22Click();
    void ColorButton12Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildBrowser();
    void buildOverlapSheet();
    // Keeps p_desg against the right edge of the subject grid, full height.
    void placeBrowser();
    // Empties every cell of adg_desg and leaves the header and one blank row.
    void resetBrowserGrid();

    SubjectDetailPage& subjects;
    // The subject grid and the browser panel, held here so that a resize
    // arriving while the window is being torn down does not reach through it.
    QPointer<QWidget> m_detailGrid;
    QPointer<QWidget> m_browser;
};

} // namespace kegui
