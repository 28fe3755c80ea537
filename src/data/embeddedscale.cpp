// A whole university per factor, for benchmarks: at factor 1 about 10
// colleges, 60 departments, 150 classes a year for the years 96 to 115, and
// for every class and year 8 programs of 25 subjects each. Fixed like the
// demo: the same factor always gives the same rows.
#include "embeddedfill.h"

#include <QList>

namespace kegui::embedded {
namespace {

// Per factor, 10 colleges of 6 departments; each rule class gets 8 programs of 25 subjects every
// year.
constexpr int collegesPerFactor = 10;
constexpr int departmentsPerCollege = 6;
constexpr int programsPerClass = 8;
constexpr int subjectsPerProgram = 25;

const char* const collegeNames[collegesPerFactor] = {
    "文學院",   "理學院",   "工學院", "管理學院", "社會科學院",
    "教育學院", "藝術學院", "農學院", "醫學院",   "法學院"};

// Six fields per college, in the order of collegeNames.
const char* const fieldNames[collegesPerFactor * departmentsPerCollege] = {
    "中國文學", "外國語文", "歷史",     "哲學",     "語言學",   "臺灣文學", "數學",     "物理",
    "化學",     "生命科學", "地球科學", "天文",     "機械工程", "電機工程", "土木工程", "化學工程",
    "材料工程", "資訊工程", "企業管理", "會計",     "財務金融", "資訊管理", "行銷",     "國際企業",
    "經濟",     "社會",     "政治",     "心理",     "人類學",   "公共行政", "教育",     "特殊教育",
    "體育",     "幼兒教育", "教育心理", "成人教育", "音樂",     "美術",     "戲劇",     "舞蹈",
    "設計",     "電影",     "農藝",     "園藝",     "森林",     "動物科學", "食品科學", "植物病理",
    "醫學",     "護理",     "藥學",     "公共衛生", "物理治療", "醫學檢驗", "法律",     "財經法律",
    "科技法律", "刑事司法", "國際法",   "法律社會"};

const char* const programTopics[programsPerClass] = {"基礎", "核心", "理論", "應用",
                                                     "實務", "跨域", "數位", "國際"};

const char* const subjectStems[subjectsPerProgram] = {
    "導論",     "概論",     "方法論",   "專題研究(一)", "專題研究(二)", "實務",     "實驗",
    "理論",     "應用",     "分析",     "設計",         "管理",         "史",       "哲學",
    "倫理",     "統計",     "計量方法", "田野實習",     "研討",         "進階研究", "跨域整合",
    "個案研究", "數位應用", "國際比較", "書報討論"};

// Indexed by s * 4 / subjectsPerProgram: subjects 0–6 are level 一, 7–12 二, 13–18 三 and 19–24 四.
const char* const levels[] = {"一", "二", "三", "四"};

// Zero-pads to width, e.g. numbered(7, 3) is "007".
QString numbered(int number, int width) {
    return QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0'));
}

// The class that holds rules: a unit code, its class type and number, the
// field its names are made from.
struct RuleClass {
    QString unit;
    char type;
    int number;
    QString field;
    // True for a college's own class: its first program becomes type 1 and its unit level 院
    // instead of 系.
    bool college;
    QList<QString> applied; // college: the departments its foundation program applies to
};

// Writes the rules rows of every class for every year, drawing all keys from its own KeyCounters,
// which fillScaleData stores afterwards.
class ScaleWriter {
public:
    explicit ScaleWriter(sqlite3* db)
        : m_insert(db) {}

    void write(const QList<RuleClass>& classes) {
        // A flat list of one year's program keys: class c's programs sit at c * programsPerClass
        // onward, so classes must come in the same order every year, as the one reused list
        // ensures.
        QList<long long> previous; // program keys of the year before, per class and position
        for (int year = firstYear; year <= lastYear; ++year) {
            QList<long long> current;
            // Timestamps restart each year and rise by one minute per class, so all rows of one
            // class share a time.
            m_minute = 0;
            for (int c = 0; c < classes.size(); ++c) {
                const QList<long long> programs = writeClass(
                    year, classes[c],
                    previous.isEmpty() ? QList<long long>()
                                       : previous.mid(c * programsPerClass, programsPerClass));
                current += programs;
            }
            previous = current;
        }
    }

    const KeyCounters& keys() const { return m_keys; }

private:
    QString when(int year) { return stamp(year, ++m_minute); }

    // The parameter lastYear shadows the constant of that name and holds this class's eight
    // program keys from the year before, empty in the first year.
    QList<long long> writeClass(int year, const RuleClass& unit, const QList<long long>& lastYear) {
        const QString code = depyrCode(unit.unit, year, unit.type, unit.number);
        const QString created = when(year);
        QList<long long> programIds;
        QList<QList<long long>> sysnos;
        for (int p = 0; p < programsPerClass; ++p) {
            // Keys follow year × 10000000 + a per-year number, so the first program of year 96
            // gets 960000001.
            const long long id = m_keys.next(710, 4, year);
            // Program 0 is type 1 for a college and 2 for a department, program 7 is type 4, and
            // programs 1 to 6 are type 3. Types 1 and 2 are required (必); the others are elective
            // (選).
            const char type = p == 0 ? (unit.college ? '1' : '2') : (p == 7 ? '4' : '3');
            const QString name = unit.field + QString::fromUtf8(programTopics[p]) +
                                 (type == '1'   ? QStringLiteral("基礎學程")
                                  : type == '2' ? QStringLiteral("核心學程")
                                  : type == '4' ? QStringLiteral("跨領域學程")
                                                : QStringLiteral("專業選修學程"));
            // program_dna is last year's key at the same position, or the program's own key in the
            // first year.
            m_insert.program.run(
                id, year, unit.unit, code, QString(QLatin1Char(type)), type <= '2' ? "必" : "選",
                3.0 * 8, name, QStringLiteral("Program %1-%2").arg(unit.unit).arg(p + 1),
                QStringLiteral("一、本學程須修畢24學分。"),
                QStringLiteral("1. 24 credits are required."), "", unit.college ? "院" : "系", "",
                (p + 1) * 10, lastYear.isEmpty() ? id : lastYear[p], created);
            programIds.append(id);

            QList<long long> programSubjects;
            for (int s = 0; s < subjectsPerProgram; ++s) {
                // subject_id is the unit code, the program index and a two-digit subject number,
                // e.g. unit D003, program 3, subject 0 gives D003301. Subjects 4, 9, 14, 19 and 24
                // have 2 credits; the rest have 3.
                const long long sysno = m_keys.next(700, 0, year);
                const int level = s * 4 / subjectsPerProgram;
                m_insert.subject.run(sysno, year, unit.unit, code,
                                     unit.unit + QString::number(p) + numbered(s + 1, 2),
                                     unit.field + QString::fromUtf8(programTopics[p]) +
                                         QString::fromUtf8(subjectStems[s]),
                                     QStringLiteral("Subject %1").arg(s + 1),
                                     s % 5 == 4 ? 2.0 : 3.0, "", created);
                // Even subjects fall in 上 and odd ones in 下; the relation's requirement follows
                // its program's type.
                m_insert.relation.run(year, unit.unit, code, id, sysno, levels[level],
                                      s % 2 == 0 ? "上" : "下", type <= '2' ? "必" : "選", "",
                                      (s + 1) * 10, created);
                programSubjects.append(sysno);
            }
            sysnos.append(programSubjects);
        }

        // The college's foundation program applies to the bachelor classes of
        // its departments, which get a copy of its subject rows.
        for (const QString& department : unit.applied) {
            // Only college rule classes have applied departments. Each gets a use row worth 12
            // credits for its bachelor class 1, plus required relation rows reusing the foundation
            // program's subject keys.
            const QString target = depyrCode(department, year, 'B', 1);
            m_insert.use.run(year, unit.unit, code, programIds[0], department, target, 12.0,
                             created);
            for (int s = 0; s < subjectsPerProgram; ++s)
                m_insert.relation.run(year, department, target, programIds[0], sysnos[0][s],
                                      levels[s * 4 / subjectsPerProgram], s % 2 == 0 ? "上" : "下",
                                      "必", "", (s + 1) * 10, created);
        }

        // One program choice per class: program_n 3 and program_m 2 over programs 1 to 3.
        const long long programChoice = m_keys.next(710, 6, year);
        m_insert.programChoice.run(programChoice, year, unit.unit, code, 3, 2, created);
        for (int p = 1; p <= 3; ++p)
            m_insert.programMember.run(year, programChoice, programIds[p], created);

        // Programs 1 and 2 each get a subject choice with subject_n 5, subject_m 3 and at least 9
        // credits, over their last five subjects, 20 to 24.
        for (int p = 1; p <= 2; ++p) {
            const long long choice = m_keys.next(710, 7, year);
            m_insert.subjectChoice.run(choice, year, unit.unit, code, programIds[p], 5, 3, 9.0, p,
                                       created);
            for (int s = 20; s < 25; ++s)
                m_insert.subjectMember.run(choice, year, sysnos[p][s], created);
        }

        // In programs 0, 2, 4 and 6, subjects 4, 9, 14 and 19 each require the subject before
        // them. pre_type is "*" for 4 and 14 and "#" for 9 and 19, giving 16 rows per class.
        for (int p = 0; p < programsPerClass; p += 2)
            for (int s = 4; s < 20; s += 5)
                m_insert.previous.run(year, unit.unit, code, programIds[p], sysnos[p][s],
                                      s % 2 == 0 ? "*" : "#", sysnos[p][s - 1], created);

        // Three groups, one each for programs 1 to 3, each holding the first four subjects of that
        // program; group_seq is 10, 20 and 30.
        for (int g = 0; g < 3; ++g) {
            const long long group = m_keys.next(710, 9, year);
            m_insert.group.run(group, year, unit.unit, code,
                               unit.field + QString::fromUtf8(programTopics[g + 1]) +
                                   QStringLiteral("學群"),
                               QStringLiteral("Group %1").arg(g + 1), (g + 1) * 10, created);
            for (int s = 0; s < 4; ++s)
                m_insert.groupMember.run(year, unit.unit, code, programIds[g + 1], sysnos[g + 1][s],
                                         group, created);
        }

        // General 28, graduation 128 and required 24 credits; the remaining four credit columns
        // are fixed in the INSERT.
        m_insert.basic.run(
            year, unit.unit, code, 28.0, 128.0, 24.0,
            QStringLiteral("一、本學制學生畢業前應修畢最低畢業學分128學分。"),
            QStringLiteral("1. Students must earn at least 128 credits to graduate."), created);
        return programIds;
    }

    RuleInserts m_insert;
    KeyCounters m_keys;
    int m_minute = 0;
};

} // namespace

// Builds factor copies of the ten colleges. Colleges are numbered C001, C002 … and departments
// D001, D002 …, counting across copies, so codes never repeat. A factor of 0 or less adds no
// colleges.
void fillScaleData(sqlite3* db, int factor) {
    const Assignee assignees[] = {Assignee::Humanities, Assignee::Science, Assignee::Education};
    QList<CollegeDef> colleges;
    QList<RuleClass> ruleClasses;
    int collegeNumber = 0;
    int departmentNumber = 0;
    for (int copy = 0; copy < factor; ++copy) {
        // Copies after the first get a campus suffix on their names, e.g. copy 1 adds （第2校區）.
        const QString campus = copy == 0 ? QString() : QStringLiteral("（第%1校區）").arg(copy + 1);
        for (int c = 0; c < collegesPerFactor; ++c) {
            CollegeDef college;
            college.code = QStringLiteral("C") + numbered(++collegeNumber, 3);
            college.name = QString::fromUtf8(collegeNames[c]) + campus;
            college.location = QString::number(copy + 1);
            // Colleges 0, 3, 6 and 9 go to Humanities, 1, 4 and 7 to Science, and 2, 5 and 8 to
            // Education; departments take their college's assignee.
            college.assignee = assignees[c % 3];
            college.classes = {{'B', 1, QStringLiteral("學士班"), QStringLiteral("B"), {}}};
            // The college's field is the first two characters of its name, e.g. 文學院 gives 文學.
            RuleClass collegeRules{college.code, 'B', 1, QString::fromUtf8(collegeNames[c]).left(2),
                                   true,         {}};
            for (int d = 0; d < departmentsPerCollege; ++d) {
                const QString field = QString::fromUtf8(fieldNames[c * departmentsPerCollege + d]);
                DepartmentDef department;
                department.code = QStringLiteral("D") + numbered(++departmentNumber, 3);
                department.name = field + QStringLiteral("學系") + campus;
                department.shortName = field.left(2) + QStringLiteral("系");
                department.assignee = college.assignee;
                ClassDef bachelor{'B', 1, QStringLiteral("學士班"), QStringLiteral("B"), {}};
                // Every third department splits its bachelor class into a group.
                if (departmentNumber % 3 == 0)
                    bachelor.groups = {{'G', 1, QStringLiteral("甲組"), QStringLiteral("B"), {}}};
                department.classes = {
                    bachelor, {'B', 2, QStringLiteral("進修學士班"), QStringLiteral("B"), {}}};
                college.departments.append(department);
                collegeRules.applied.append(department.code);
                ruleClasses.append({department.code, 'B', 1, field, false, {}});
                ruleClasses.append(
                    {department.code, 'B', 2, field + QStringLiteral("進修"), false, {}});
                // The group is a rule class numbered 101 (class 1 × 100 + group 1). At factor 1,
                // departments D003, D006 … D060 have it, 20 in all.
                if (departmentNumber % 3 == 0)
                    ruleClasses.append(
                        {department.code, 'G', 101, field + QStringLiteral("甲組"), false, {}});
            }
            // Each college's rule class follows its departments' and lists all six of them. At
            // factor 1 this gives 60 × 2 + 20 + 10 = 150 rule classes.
            ruleClasses.append(collegeRules);
            colleges.append(college);
        }
    }
    // The unit tree is written first, and the counters are stored only after every key has been
    // drawn.
    writeUnitTree(db, colleges, firstYear, lastYear);
    ScaleWriter writer(db);
    writer.write(ruleClasses);
    writer.keys().store(db);
}

} // namespace kegui::embedded
