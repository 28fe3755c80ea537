#pragma once

#include "data/sitesettings.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kegui {

class TDM;

// 連線設定: where the data lives (the embedded database's folder, a Kegui
// server with the CA file to trust, or an ODBC connection to SQL Server),
// tried at once and written to the settings file. It asks for no password and
// writes none: the login's password is typed at the login.
class ConnectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectionDialog(TDM& dm, QWidget* parent = nullptr);

    QRadioButton* rad_embedded = nullptr;
    QLineEdit* e_database_dir = nullptr;
    QPushButton* btn_database_dir = nullptr;
    QRadioButton* rad_server = nullptr;
    QLineEdit* e_server_address = nullptr;
    QSpinBox* e_server_port = nullptr;
    QLineEdit* e_server_ca = nullptr;
    QPushButton* btn_server_ca = nullptr;
    QRadioButton* rad_odbc = nullptr;
    QLineEdit* e_odbc_connection = nullptr;
    QLabel* lab_command_line = nullptr;
    QPushButton* btn_test = nullptr;
    QLabel* lab_test = nullptr;
    QPushButton* btn_sure = nullptr;
    QPushButton* btn_cls = nullptr;

    // The folder of the embedded database, chosen in the folder dialog.
    void btn_database_dirClick();
    // The CA file to trust, chosen in the file dialog.
    void btn_server_caClick();
    // 連線測試: tries the connection as filled in and shows the outcome.
    void btn_testClick();
    // 確定: tries the connection, writes the settings file and puts the
    // connection in place for the next login.
    void btn_sureClick();

    // The settings as filled in.
    SiteSettings filled() const;

private:
    enum class Verdict { Reached, Unreached, Refused };
    struct Outcome {
        Verdict verdict;
        QString text;
    };

    Outcome tryConnection(const SiteSettings& site) const;
    Outcome tryEmbedded(const QString& dir) const;
    Outcome tryServer(const SiteSettings& site) const;
    Outcome tryOdbc(const QString& connection) const;
    void showOutcome(const Outcome& outcome);
    void enableChosen();

    TDM& m_dm;
};

} // namespace kegui
