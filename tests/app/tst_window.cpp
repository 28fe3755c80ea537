// The main window at its own size on every page: nothing makes it grow, the
// unit strip and the key fields show their texts whole, and the log-out
// strip stays at the top when the page control is hidden.
#include "login/contextpanel.h"
#include "login/tnodedata.h"
#include "programs/programbasicpage.h"
#include "rules/subjectdetailpage.h"
#include "support/fixture.h"
#include "support/sheets.h"
#include "widgets/colorbutton.h"
#include "yeartools/yeartoolspage.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>

using namespace kegui;
using namespace kegui::test;

namespace {

const QSize windowSize(891, 783);

// True when the edit shows all of its text: the room inside its frame and
// margins holds the text's width.
bool showsWhole(const QLineEdit* edit) {
    const int frame =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const QMargins margins = edit->textMargins();
    const int room =
        edit->contentsRect().width() - 2 * frame - 4 - margins.left() - margins.right();
    return edit->fontMetrics().horizontalAdvance(edit->text()) <= room;
}

class Client {
public:
    AppFixture fx;
    Tf_rule_bs& window;

    Client()
        : window(fx.window()) {
        window.resize(windowSize);
        QVERIFY(fx.loginAsAdmin());
    }

    void enter(const QString& depyr) {
        QVERIFY(fx.chooseUnit(depyr, QStringLiteral("115")));
        settle();
    }

    // Lays the window out as showing it would.
    void settle() {
        QCoreApplication::processEvents();
        window.layout()->activate();
    }

    // Turns to the page as the user does, so that its change handler runs.
    void turnTo(QTabWidget* tabs, int index) {
        act([tabs, index] { tabs->setCurrentIndex(index); });
        settle();
    }
};

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    // Every page and sub-page (the year tools' included), the subject page with a program chosen:
    // the window keeps 891 x 783 and could be no narrower than that anyway.
    void keepsItsSizeOnEveryPage() {
        Client client;
        client.enter(QStringLiteral("MAT_115B0001"));
        Tf_rule_bs& window = client.window;
        SubjectDetailPage& subjects = *window.subjectDetailPage;
        client.turnTo(window.Page_bs, window.Page_bs->indexOf(window.tabBs));
        client.turnTo(window.desg_bs_page, window.desg_bs_page->indexOf(&subjects));
        chooseEntry(subjects.cmb_program_id, QStringLiteral("1150000004"));
        client.settle();
        QVERIFY(subjects.p_det->isVisible());
        QCOMPARE(window.size(), windowSize);

        // The year tools with a comparison and a check shown.
        click(window.yearToolsPage->btn_compare);
        click(window.yearToolsPage->btn_check);
        for (QTabWidget* tabs : {window.Page_prg, window.desg_bs_page,
                                 window.yearToolsPage->Page_tools, window.Page_bs}) {
            for (int index = 0; index < tabs->count(); ++index) {
                if (!tabs->isTabVisible(index))
                    continue;
                if (tabs == window.Page_bs)
                    client.turnTo(tabs, index);
                else
                    client.turnTo(window.Page_bs, window.Page_bs->indexOf(tabs->parentWidget()));
                client.turnTo(tabs, index);
                const QString page = tabs->tabText(index);
                QVERIFY2(window.size() == windowSize,
                         qPrintable(page + QStringLiteral(": ") + QString::number(window.width())));
                QVERIFY2(window.minimumSizeHint().width() <= windowSize.width(), qPrintable(page));
                // Any key shown is shown whole.
                static const QRegularExpression key(QStringLiteral("^[0-9]{10}$"));
                for (const QLineEdit* edit : window.findChildren<QLineEdit*>())
                    if (edit->isVisible() && key.match(edit->text()).hasMatch())
                        QVERIFY2(showsWhole(edit), qPrintable(page + edit->objectName()));
            }
        }
        client.fx.prompt().clear();
    }

    // The unit strip's boxes show the chosen unit's names whole.
    void unitStripShowsWholeNames_data() {
        QTest::addColumn<QString>("depyr");
        QTest::addColumn<QString>("name");
        QTest::newRow("long department") << "CPC_115B0001"
                                         << "臨床心理與諮商學系";
        QTest::newRow("long class") << "MG__115B0002"
                                    << "國際管理學士學位學程";
    }
    void unitStripShowsWholeNames() {
        QFETCH(QString, depyr);
        QFETCH(QString, name);
        Client client;
        client.enter(depyr);
        ContextPanel& strip = *client.window.contextPanel;
        QStringList shown;
        for (QComboBox* box : {strip.login_college, strip.login_dep, strip.login_class}) {
            shown << box->currentText();
            QVERIFY2(showsWhole(box->lineEdit()), qPrintable(box->currentText()));
        }
        QVERIFY2(shown.contains(name), qPrintable(shown.join(',')));
    }

    // Key fields show the whole ten-digit key.
    void keyFieldsShowTheWholeKey() {
        Client client;
        client.enter(QStringLiteral("MAT_115B0001"));
        Tf_rule_bs& window = client.window;
        QLineEdit* program = window.programBasicPage->e_program_id;
        QCOMPARE(program->text().size(), 10);
        QVERIFY2(showsWhole(program), qPrintable(QString::number(program->width())));

        SubjectDetailPage& subjects = *window.subjectDetailPage;
        client.turnTo(window.Page_bs, window.Page_bs->indexOf(window.tabBs));
        client.turnTo(window.desg_bs_page, window.desg_bs_page->indexOf(&subjects));
        chooseEntry(subjects.cmb_program_id, QStringLiteral("1150000004"));
        client.settle();
        QCOMPARE(subjects.e_subject_sysno->text().size(), 10);
        QVERIFY2(showsWhole(subjects.e_subject_sysno),
                 qPrintable(QString::number(subjects.e_subject_sysno->width())));
    }

    // A node that is no unit hides the page control; 登出系統 stays at the
    // right of its strip at the top of the window.
    void logOutStaysAtTheTop() {
        Client client;
        client.enter(QStringLiteral("MAT_115B0001"));
        Tf_rule_bs& window = client.window;
        ContextPanel& panel = *window.contextPanel;
        QTreeWidgetItem* college = nullptr;
        for (QTreeWidgetItemIterator it(panel.tree); *it && !college; ++it)
            if ((*it)->childCount() > 0 && panel.nodeData(*it))
                college = *it;
        QVERIFY(college);
        panel.tree->setCurrentItem(college);
        act([&] { emit panel.tree->itemClicked(college, 0); });
        client.settle();
        QVERIFY(window.Page_bs->isHidden());
        const QRect button(window.ColorButton13->mapTo(&window, QPoint(0, 0)),
                           window.ColorButton13->size());
        QVERIFY2(button.top() < 60, qPrintable(QString::number(button.top())));
        QVERIFY2(window.width() - button.right() < 40, qPrintable(QString::number(button.right())));
        QCOMPARE(window.size(), windowSize);
    }
};

KEGUI_TEST_MAIN(WindowTest)
#include "tst_window.moc"
