// kegui-shot: a picture of the client at work for the README and reviews.
// Makes the demo university in a temporary folder, logs in as its first
// curriculum-office account through the login page, picks a unit in the tree,
// turns to 科目明細維護, chooses a program and writes the window, at its own
// size, as a PNG. With --tool it shows one of the year tools of 課規工具
// instead: the carry-forward preview, the comparison of the unit's year with
// the one before, or the rule check.
#include "app/application.h"
#include "app/mainwindow.h"
#include "data/backendfactory.h"
#include "data/dberror.h"
#include "data/dm.h"
#include "data/embeddeddb.h"
#include "data/sitesettings.h"
#include "login/captcha.h"
#include "login/contextpanel.h"
#include "login/loginpage.h"
#include "login/tnodedata.h"
#include "rules/subjectdetailpage.h"
#include "widgets/guarded.h"
#include "widgets/prompt.h"
#include "yeartools/carryforwardpanel.h"
#include "yeartools/yeartoolspage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

namespace {

using namespace kegui;

const char usage[] = "Usage: kegui-shot OUT.png [UNIT [PROGRAM]]\n"
                     "       kegui-shot --tool carry|compare|check OUT.png [UNIT]\n"
                     "  UNIT is a class's depyr_code (MAT_115B0001; for carry MAT_114B0001,\n"
                     "  for check SE__115B0001), PROGRAM a program_id of it (1150000004);\n"
                     "  the rule year is the unit's.\n";

// The unit each year tool shows best in the demo: a year before the planning
// year to carry, a class whose years differ, a college with findings.
QString toolUnit(const QString& tool) {
    if (tool == QStringLiteral("carry"))
        return QStringLiteral("MAT_114B0001");
    if (tool == QStringLiteral("check"))
        return QStringLiteral("SE__115B0001");
    return QStringLiteral("MAT_115B0001");
}

bool showTool(Tf_rule_bs& window, const QString& tool) {
    YearToolsPage& page = *window.yearToolsPage;
    runGuarded([&window, &page] { window.Page_bs->setCurrentWidget(&page); });
    if (tool == QStringLiteral("carry")) {
        page.Page_tools->setCurrentWidget(page.carryPanel);
        runGuarded([&page] { page.carryPanel->btn_carry_previewClick(); });
        return page.carryPanel->shownPlan().has_value();
    }
    if (tool == QStringLiteral("compare")) {
        page.Page_tools->setCurrentWidget(page.tab_compare);
        runGuarded([&page] { page.btn_compareClick(); });
        return !page.comparison().olderYear.isEmpty();
    }
    if (tool == QStringLiteral("check")) {
        page.Page_tools->setCurrentWidget(page.tab_check);
        runGuarded([&page] { page.btn_checkClick(); });
        return true;
    }
    return false;
}

// No box may wait for a click under a virtual display: what the tour is told
// goes to stderr, and every question is answered No.
class StderrPrompt final : public Prompt {
public:
    void message(const QString& text) override { say(text); }
    void info(const QString& text) override { say(text); }
    void warning(const QString& text) override { say(text); }
    bool question(const QString& text) override {
        say(text);
        return false;
    }
    void error(const QString& text) override { say(text); }

private:
    static void say(const QString& text) { QTextStream(stderr) << "kegui-shot: " << text << '\n'; }
};

int fail(const QString& message) {
    QTextStream(stderr) << "kegui-shot: " << message << '\n';
    return 1;
}

bool logIn(Tf_rule_bs& window, const embedded::DemoAccount& account) {
    LoginPage& page = *window.loginPage;
    page.e_account->setText(account.account);
    page.e_pwd->setText(account.password);
    page.edVerifyCode->setText(page.Captchar->code());
    runGuarded([&page] { page.ColorButton9Click(); });
    return window.contextPanel->isVisible();
}

bool chooseUnit(Tf_rule_bs& window, const QString& depyr) {
    ContextPanel& panel = *window.contextPanel;
    const int year = panel.e_rule_year->findText(depyr.mid(4, 3));
    if (year < 0)
        return false;
    panel.e_rule_year->setCurrentIndex(year);
    runGuarded([&window] { window.e_rule_yearChange(); });
    for (QTreeWidgetItemIterator it(panel.tree); *it; ++it) {
        const Tnodedata* node = panel.nodeData(*it);
        if (node && node->depyr_code == depyr) {
            panel.tree->setCurrentItem(*it);
            runGuarded([&panel] { panel.trClick(); });
            return window.Page_bs->isVisible();
        }
    }
    return false;
}

bool chooseProgram(Tf_rule_bs& window, const QString& programId) {
    SubjectDetailPage& page = *window.subjectDetailPage;
    runGuarded([&window, &page] {
        window.Page_bs->setCurrentWidget(window.tabBs);
        window.desg_bs_page->setCurrentWidget(&page);
    });
    QComboBox* box = page.cmb_program_id;
    for (int index = 0; index < box->count(); ++index) {
        if (box->itemText(index).startsWith(programId + QLatin1Char(':'))) {
            box->setCurrentIndex(index);
            runGuarded([&page] { page.cmb_program_idChange(); });
            return page.p_det->isVisible();
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    kegui::Application app(argc, argv);
    StderrPrompt quiet;
    Prompt::install(&quiet);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString tool;
    if (args.size() >= 2 && args.first() == QStringLiteral("--tool")) {
        tool = args.value(1);
        args = args.mid(2);
    }
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-'))) {
        QTextStream(stderr) << usage;
        return args.isEmpty() ? 1 : 0;
    }
    const QString out = args.value(0);
    const QString unit = args.value(1, toolUnit(tool));
    const QString program = args.value(2, QStringLiteral("1150000004"));

    QTemporaryDir dir;
    embedded::DemoAccount office;
    std::unique_ptr<TDM> dm;
    try {
        embedded::CreateOptions demo;
        demo.content = embedded::Content::Demo;
        demo.password = embedded::generatePassword();
        for (const embedded::DemoAccount& account :
             embedded::createDatabase(dir.filePath(QStringLiteral("db")), demo))
            if (office.account.isEmpty() && account.role == QStringLiteral("課務組") &&
                !account.hasLeft)
                office = account;
        SiteSettings site;
        site.backend = QStringLiteral("embedded");
        site.databaseDir = dir.filePath(QStringLiteral("db"));
        dm = std::make_unique<TDM>(createBackend(site));
    } catch (const DbError& error) {
        return fail(error.message());
    }

    Tf_rule_bs window(*dm);
    window.show();
    if (!logIn(window, office))
        return fail(QStringLiteral("the demo login failed"));
    if (!chooseUnit(window, unit))
        return fail(QStringLiteral("no unit %1 in the tree").arg(unit));
    if (!tool.isEmpty()) {
        if (!showTool(window, tool))
            return fail(QStringLiteral("the tool %1 shows nothing for %2").arg(tool, unit));
    } else if (!chooseProgram(window, program)) {
        return fail(QStringLiteral("no program %1 in %2").arg(program, unit));
    }

    int result = 0;
    QTimer::singleShot(500, &window, [&window, &out, &result] {
        if (!window.grab().save(out))
            result = fail(QStringLiteral("cannot write %1").arg(out));
        QApplication::quit();
    });
    app.exec();
    return result;
}
