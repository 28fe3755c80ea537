// The demo university 國立翠峰大學: its units for the years 96 to 115 and, for
// the last four years, the rules of a handful of its units, so that every
// page of the client has something to show. Everything here is fixed: two
// demo databases hold the same rows.
#include "embeddedfill.h"

#include <QHash>
#include <vector>

namespace kegui::embedded {
namespace {

constexpr int rulesFrom = 112;

// Builds a bachelor class of type 'B', by default number 1 named 學士班, with the department's groups
// moved in. The fields follow ClassDef's order and the name is read as UTF-8. The fourth field is
// "B", the same value group() writes, while graduate() puts its own type letter there.
ClassDef bachelor(int number = 1, const char* name = "學士班", QList<ClassDef> groups = {}) {
    return {'B', number, QString::fromUtf8(name), QStringLiteral("B"), std::move(groups)};
}

// Builds a group inside a class, of type 'G' and with no groups of its own. It serves both as a
// department group numbered 1 or 2 and as an application target in the rules. For a target,
// writeLinks reads only its type and number, which go into depyrCode.
ClassDef group(int number, const char* name) {
    return {'G', number, QString::fromUtf8(name), QStringLiteral("B"), {}};
}

// Builds a graduate class such as 'M' or 'P'. The fourth field is the type letter as a one-letter
// string, so graduate('M', "碩士班") gives "M". The number comes last so most calls can leave it at
// 1; only CSI_'s master class, which carries a group, passes 2.
ClassDef graduate(char type, const char* name, QList<ClassDef> groups = {}, int number = 1) {
    return {type, number, QString::fromUtf8(name), QString(QLatin1Char(type)), std::move(groups)};
}

// Builds a department. `from` and `assignee` swap places in the returned aggregate to follow
// DepartmentDef's field order. `from` defaults to firstYear, so a department starts later only
// when given a year, as SLM_ is with 99. Codes are read as Latin-1 and names as UTF-8.
DepartmentDef department(const char* code, const char* name, const char* shortName,
                         QList<ClassDef> classes, Assignee assignee = Assignee::None,
                         int from = firstYear) {
    return {QString::fromLatin1(code),
            QString::fromUtf8(name),
            QString::fromUtf8(shortName),
            std::move(classes),
            from,
            assignee};
}

// Returns the unit tree handed to writeUnitTree: six colleges. Each gives its code, its name, a
// one-character string, its own college-level classes and its departments, and two also give an
// assignee. Every college lists collegeClass; the management college adds the international
// program as its second class.
QList<CollegeDef> university() {
    const ClassDef collegeClass = bachelor(1, "學士班");
    ClassDef international = bachelor(2, "國際管理學士學位學程");
    // The international program is bachelor number 2 of the management college. It differs from a
    // plain bachelor class only in s1Class.
    international.s1Class = QStringLiteral("IS");
    // Only POL_ uses evening, so that department's evening class ends with 105. BAM_ builds its
    // own 進修學士班 without setting `to`.
    ClassDef evening = bachelor(2, "進修學士班");
    evening.to = 105; // closed after 105

    return {
        {QStringLiteral("LA__"),
         QStringLiteral("文學院"),
         QStringLiteral("1"),
         {collegeClass},
         {department("CHL_", "中國文學系", "中文系", {bachelor(), graduate('M', "碩士班")},
                     Assignee::Humanities),
          department("HIS_", "歷史學系", "歷史系", {bachelor(), graduate('M', "碩士班")},
                     Assignee::Humanities),
          department("FLL_", "外國語文學系", "外文系",
                     {bachelor(1, "學士班", {group(1, "英語文組"), group(2, "日語文組")})},
                     Assignee::Humanities)}},
        {QStringLiteral("SE__"),
         QStringLiteral("理工學院"),
         QStringLiteral("1"),
         {collegeClass},
         {department("MAT_", "數學系", "數學系",
                     {bachelor(), graduate('M', "碩士班"), graduate('P', "博士班")},
                     Assignee::Science),
          department("PHY_", "物理學系", "物理系", {bachelor()}, Assignee::Science),
          department("CHE_", "化學系", "化學系", {bachelor()}, Assignee::Science),
          department("CSI_", "資訊工程學系", "資工系",
                     {bachelor(1, "學士班", {group(1, "資訊工程組"), group(2, "網路與多媒體組")}),
                      // Its own number: group codes are numbered after their class.
                      graduate('M', "碩士班", {group(1, "人工智慧組")}, 2)},
                     Assignee::Science)},
         Assignee::Science},
        {QStringLiteral("SS__"),
         QStringLiteral("社會科學院"),
         QStringLiteral("1"),
         {collegeClass},
         {department("ECO_", "經濟學系", "經濟系", {bachelor(), graduate('M', "碩士班")},
                     Assignee::Humanities),
          department("SOC_", "社會學系", "社會系", {bachelor()}, Assignee::OtherSystem),
          department("POL_", "政治學系", "政治系", {bachelor(), evening}, Assignee::OtherSystem)}},
        {QStringLiteral("ED__"),
         QStringLiteral("教育學院"),
         QStringLiteral("2"),
         {collegeClass},
         {department("EDU_", "教育學系", "教育系", {bachelor()}, Assignee::Education),
          department("CPC_", "臨床心理與諮商學系", "臨諮系", {bachelor()}, Assignee::Education),
          department("SLM_", "運動與休閒學系", "運休系", {bachelor()}, Assignee::Education, 99)}},
        {QStringLiteral("MG__"),
         QStringLiteral("管理學院"),
         QStringLiteral("1"),
         {collegeClass, international},
         {department("BAM_", "企業管理學系", "企管系", {bachelor(), bachelor(2, "進修學士班")},
                     Assignee::Departed),
          department("ACC_", "會計學系", "會計系", {bachelor()}, Assignee::Departed),
          department("FIN_", "財務金融學系", "財金系", {bachelor()}, Assignee::Departed)},
         Assignee::Departed},
        {QStringLiteral("CE__"),
         QStringLiteral("博雅教育學院"),
         QStringLiteral("1"),
         {collegeClass},
         {department("TH__", "通識教育中心", "通識中心", {bachelor(1, "通識課程")})}},
    };
}

// ---- the rules of the handful of units -------------------------------------

struct Subject {
    // Subjects are found by this name within their unit in m_subjects, the N-choose-M groups,
    // prerequisites and subject groups. A second subject of the same name in one unit would
    // replace the first there.
    const char* name;
    const char* engname;
    double credit;
    // Gives the course code's level digit and, through level(), the 一 to 四 of the relation row.
    // level() indexes its array with level - 1, so only 1 to 4 may appear.
    int level; // 1 to 4
    // 1 writes 上 on the relation row; any other value writes 下.
    int seme;  // 1 上, 2 下
    // Writes 必 or 選 on the relation row only; the program row's own 必 or 選 comes from the program
    // type.
    bool must;
    const char* note = "";
    // A subject marked false is skipped in every year before lastYear and, in lastYear, written
    // with an empty course code. Its course number is still counted in every year, so the subjects
    // after it keep their codes.
    bool offered = true; // false: new in the last year, without a course code yet
    // Written as is to the subject row. Only CE__'s subjects set it here, each to the name of one
    // of TH__'s programs.
    const char* eptype = "";
};

struct Program {
    // Compared as a character: '1' and '2' make the program row 必, '3' and '4' make it 選.
    // programMemo picks its text by this type, and '4' falls to its default branch.
    char type; // '1' foundation, '2' core, '3' elective, '4' cross-domain
    const char* name;
    const char* engname;
    double credit;
    std::vector<Subject> subjects;
    // Used in every year before renamedIn; a renamedIn of 0 keeps `name` in every year. MAT_'s
    // statistics program is written as 統計與資料分析專業選修學程 in 112 and 113, and as 統計專業選修學程 from 114 on.
    const char* earlierName = nullptr; // the name before `renamedIn`
    int renamedIn = 0;
};

struct SubjectChoice {
    // The position of the program in the unit's `programs`, not a key; writeLinks turns it into
    // this year's program key.
    int program;
    // Names looked up in the unit's subject map. Names not written this year are left out, and N
    // becomes the count actually found.
    std::vector<const char*> subjects;
    // The M of the N-choose-M group. It is written with leastCredit as given, whatever N turns out
    // to be.
    int m;
    double leastCredit;
};

struct Prerequisite {
    const char* subject;
    // Written to the row as is: "*" or "#".
    const char* type; // "*" prerequisite, "#" background
    // Both names are looked up in the same unit, including foundation subjects copied into it, so
    // MAT_ can name SE__'s 微積分(二) as a prerequisite.
    const char* pre;
};

struct SubjectGroup {
    const char* name;
    const char* engname;
    // Members not written in a year are left out of that year's group.
    std::vector<const char*> subjects;
};

// A college's foundation program (its first program) applied to a class.
struct Application {
    const char* department;
    // Only its type and number are read. With `department` they give the target class code through
    // depyrCode.
    ClassDef target; // type and number of the class or group
    double credit;
    // Looked up among the applying unit's subjects and written as one row each. An empty list, as
    // for MAT_, writes no rows.
    std::vector<const char*> required; // subjects required of that department
};

struct Rules {
    // A department or college code. With classType and classNumber it gives the class code through
    // depyrCode, the same call that makes a target's code. So a unit and an application target
    // with the same three values share one entry in m_subjects.
    const char* unit;
    char classType;
    int classNumber;
    // Selects 院 when true and 系 otherwise on each of the unit's program rows.
    bool college;
    // A course code is this prefix, the level digit and a two-digit running number over all of the
    // unit's subjects. MAT_'s 線性代數(一), level 1 and first, is MA101; 代數導論(一), the seventh subject
    // at level 3, is MA307.
    const char* codePrefix; // course codes
    std::vector<Program> programs;
    // Positions in `programs`; an empty list writes no program choice. MAT_'s {1, 2, 3} with
    // programChoiceM 2 names its three elective programs with M 2.
    std::vector<int> programChoice; // a program N-choose-M over these programs
    int programChoiceM = 0;
    std::vector<SubjectChoice> subjectChoices;
    std::vector<Prerequisite> prerequisites;
    std::vector<SubjectGroup> groups;
    // Applications only ever use the unit's first program, so a unit that lists any must have at
    // least one program.
    std::vector<Application> applications;
    // These three credits go to the unit's basic row, and graduateCredit also goes into both of
    // its memos.
    double graduateCredit = 128;
    double mustCredit = 0;
    double generalCredit = 28;
};

// Built once on the first call, then returned by reference for every year. The order of the eleven
// units matters: writeLinks runs down this list, and SE__ comes first. Its links copy the
// foundation subjects into MAT_, PHY_ and CHE_ before those units' prerequisites look them up.
const std::vector<Rules>& rules() {
    static const std::vector<Rules> all = {
        {"SE__",
         'B',
         1,
         true,
         "SC",
         {{'1',
           "基礎科學學程",
           "Foundation Program in Basic Sciences",
           12,
           {{"微積分(一)", "Calculus (I)", 3, 1, 1, true},
            {"微積分(二)", "Calculus (II)", 3, 1, 2, true},
            {"普通物理(一)", "General Physics (I)", 3, 1, 1, true},
            {"普通物理(二)", "General Physics (II)", 3, 1, 2, true},
            {"普通化學(一)", "General Chemistry (I)", 3, 1, 1, false},
            {"普通化學(二)", "General Chemistry (II)", 3, 1, 2, false},
            {"計算機概論", "Introduction to Computer Science", 3, 1, 1, false}}},
          {'4',
           "資料科學跨領域學程",
           "Interdisciplinary Program in Data Science",
           15,
           {{"程式設計", "Programming", 3, 1, 2, true},
            {"資料結構", "Data Structures", 3, 2, 1, true},
            {"機率與統計", "Probability and Statistics", 3, 2, 1, true},
            {"機器學習導論", "Introduction to Machine Learning", 3, 3, 1, false},
            {"資料視覺化", "Data Visualization", 3, 3, 2, false, "", false},
            {"巨量資料分析", "Big Data Analytics", 3, 4, 1, false}}}},
         {},
         0,
         {{1, {"機器學習導論", "資料視覺化", "巨量資料分析"}, 2, 6}},
         {{"資料結構", "*", "程式設計"},
          {"機器學習導論", "*", "機率與統計"},
          {"機器學習導論", "#", "資料結構"}},
         {},
         {{"MAT_", bachelor(), 12, {}},
          {"PHY_", bachelor(), 12, {"普通物理(一)", "普通物理(二)"}},
          {"CHE_", bachelor(), 9, {"普通化學(一)", "普通化學(二)"}},
          {"CSI_", group(101, "資訊工程組"), 9, {"計算機概論"}}},
         128,
         0,
         28},
        {"MAT_",
         'B',
         1,
         false,
         "MA",
         {{'2',
           "數學核心學程",
           "Core Program in Mathematics",
           23,
           {{"線性代數(一)", "Linear Algebra (I)", 3, 1, 1, true},
            {"線性代數(二)", "Linear Algebra (II)", 3, 1, 2, true},
            {"高等微積分(一)", "Advanced Calculus (I)", 3, 2, 1, true},
            {"高等微積分(二)", "Advanced Calculus (II)", 3, 2, 2, true},
            {"機率論", "Probability Theory", 3, 2, 2, true},
            {"微分方程", "Differential Equations", 3, 2, 1, true},
            {"代數導論(一)", "Introduction to Algebra (I)", 3, 3, 1, true},
            {"數學專題研究", "Undergraduate Research in Mathematics", 2, 4, 1, true, "分組進行"}}},
          {'3',
           "純粹數學專業選修學程",
           "Elective Program in Pure Mathematics",
           15,
           {{"實變函數論", "Real Analysis", 3, 3, 1, false},
            {"複變函數論", "Complex Analysis", 3, 3, 2, false},
            {"代數導論(二)", "Introduction to Algebra (II)", 3, 3, 2, false},
            {"拓樸學", "Topology", 3, 3, 1, false},
            {"微分幾何", "Differential Geometry", 3, 4, 1, false},
            {"數論導論", "Introduction to Number Theory", 3, 4, 2, false, "", false}}},
          {'3',
           "應用數學專業選修學程",
           "Elective Program in Applied Mathematics",
           15,
           {{"數值分析", "Numerical Analysis", 3, 3, 1, false},
            {"偏微分方程", "Partial Differential Equations", 3, 3, 2, false},
            {"最佳化方法", "Optimization Methods", 3, 4, 1, false},
            {"數學建模", "Mathematical Modeling", 3, 4, 2, false},
            {"統計學", "Statistics", 3, 2, 1, false}}},
          {'3',
           "統計專業選修學程",
           "Elective Program in Statistics",
           15,
           {{"數理統計", "Mathematical Statistics", 3, 3, 1, false},
            {"迴歸分析", "Regression Analysis", 3, 3, 2, false},
            {"抽樣方法", "Sampling Methods", 3, 4, 1, false},
            {"時間序列分析", "Time Series Analysis", 3, 4, 2, false},
            {"統計計算", "Statistical Computing", 3, 4, 1, false}},
           "統計與資料分析專業選修學程",
           114}},
         {1, 2, 3},
         2,
         {{1, {"拓樸學", "微分幾何", "數論導論", "複變函數論"}, 2, 6},
          {2, {"最佳化方法", "數學建模", "偏微分方程"}, 2, 6}},
         {{"線性代數(二)", "*", "線性代數(一)"},
          {"高等微積分(一)", "*", "微積分(二)"},
          {"高等微積分(二)", "*", "高等微積分(一)"},
          {"實變函數論", "*", "高等微積分(二)"},
          {"實變函數論", "#", "拓樸學"},
          {"數理統計", "*", "機率論"},
          {"數值分析", "#", "線性代數(二)"}},
         {{"分析學群",
           "Analysis",
           {"高等微積分(一)", "高等微積分(二)", "實變函數論", "複變函數論"}},
          {"代數學群", "Algebra", {"線性代數(一)", "線性代數(二)", "代數導論(一)", "代數導論(二)"}},
          {"應用數學學群", "Applied Mathematics", {"數值分析", "最佳化方法", "數學建模"}}},
         {},
         128,
         45,
         28},
        {"PHY_",
         'B',
         1,
         false,
         "PH",
         {{'2',
           "物理核心學程",
           "Core Program in Physics",
           16,
           {{"物理實驗(一)", "Physics Laboratory (I)", 1, 1, 1, true},
            {"近代物理", "Modern Physics", 3, 2, 1, true},
            {"古典力學(一)", "Classical Mechanics (I)", 3, 2, 1, true},
            {"電磁學(一)", "Electromagnetism (I)", 3, 2, 2, true},
            {"量子物理(一)", "Quantum Physics (I)", 3, 3, 1, true},
            {"熱物理", "Thermal Physics", 3, 3, 2, true}}},
          {'3',
           "天文物理專業選修學程",
           "Elective Program in Astrophysics",
           11,
           {{"天文學導論", "Introduction to Astronomy", 3, 3, 1, false},
            {"天文觀測實習", "Observational Astronomy Practice", 2, 3, 2, false},
            {"恆星物理", "Stellar Physics", 3, 4, 1, false},
            {"宇宙學", "Cosmology", 3, 4, 2, false}}}},
         {},
         0,
         {},
         {{"古典力學(一)", "*", "普通物理(一)"}, {"電磁學(一)", "*", "普通物理(二)"}},
         {},
         {},
         128,
         50,
         28},
        {"CHE_",
         'B',
         1,
         false,
         "CH",
         {{'2',
           "化學核心學程",
           "Core Program in Chemistry",
           16,
           {{"化學實驗(一)", "Chemistry Laboratory (I)", 1, 1, 1, true},
            {"有機化學(一)", "Organic Chemistry (I)", 3, 2, 1, true},
            {"有機化學(二)", "Organic Chemistry (II)", 3, 2, 2, true},
            {"分析化學", "Analytical Chemistry", 3, 2, 1, true},
            {"物理化學(一)", "Physical Chemistry (I)", 3, 3, 1, true},
            {"無機化學", "Inorganic Chemistry", 3, 3, 2, true}}}},
         {},
         0,
         {},
         {{"有機化學(二)", "*", "有機化學(一)"}, {"物理化學(一)", "*", "普通化學(二)"}},
         {},
         {},
         128,
         52,
         28},
        {"HIS_",
         'B',
         1,
         false,
         "HI",
         {{'2',
           "歷史核心學程",
           "Core Program in History",
           22,
           {{"史學導論", "Introduction to History", 3, 1, 1, true},
            {"中國通史(一)", "General History of China (I)", 3, 1, 1, true},
            {"中國通史(二)", "General History of China (II)", 3, 1, 2, true},
            {"臺灣史", "History of Taiwan", 3, 1, 2, true},
            {"世界通史(一)", "General History of the World (I)", 3, 2, 1, true},
            {"世界通史(二)", "General History of the World (II)", 3, 2, 2, true},
            {"史學方法", "Historical Methods", 2, 2, 1, true},
            {"史學史", "Historiography", 2, 3, 1, true}}},
          {'3',
           "臺灣史專業選修學程",
           "Elective Program in Taiwan History",
           15,
           {{"臺灣原住民史", "History of Taiwan's Indigenous Peoples", 3, 2, 1, false},
            {"臺灣近代史", "Modern History of Taiwan", 3, 2, 2, false},
            {"臺灣社會經濟史", "Social and Economic History of Taiwan", 3, 3, 1, false},
            {"臺灣文化史", "Cultural History of Taiwan", 3, 3, 2, false, "", false},
            {"口述歷史", "Oral History", 3, 4, 1, false, "含田野實習"}}},
          {'3',
           "中國史專業選修學程",
           "Elective Program in Chinese History",
           15,
           {{"中國近代史", "Modern Chinese History", 3, 2, 1, false},
            {"中國思想史", "History of Chinese Thought", 3, 3, 1, false},
            {"秦漢史", "History of the Qin and Han Dynasties", 3, 3, 2, false},
            {"明清史", "History of the Ming and Qing Dynasties", 3, 4, 1, false},
            {"中國史學名著選讀", "Readings in Chinese Historiography", 3, 4, 2, false}}},
          {'3',
           "世界史專業選修學程",
           "Elective Program in World History",
           15,
           {{"歐洲近代史", "Modern European History", 3, 2, 1, false},
            {"美國史", "History of the United States", 3, 3, 1, false},
            {"日本史", "History of Japan", 3, 3, 2, false},
            {"東南亞史", "History of Southeast Asia", 3, 4, 1, false},
            {"西洋史學名著選讀", "Readings in Western Historiography", 3, 4, 2, false}},
           "西洋史專業選修學程",
           114}},
         {1, 2, 3},
         2,
         {{1, {"臺灣原住民史", "臺灣近代史", "臺灣社會經濟史", "臺灣文化史", "口述歷史"}, 3, 9}},
         {{"中國通史(二)", "*", "中國通史(一)"},
          {"世界通史(二)", "*", "世界通史(一)"},
          {"史學史", "#", "史學方法"},
          {"口述歷史", "#", "史學方法"}},
         {{"臺灣史學群",
           "Taiwan History",
           {"臺灣史", "臺灣原住民史", "臺灣近代史", "臺灣社會經濟史"}},
          {"中國史學群",
           "Chinese History",
           {"中國通史(一)", "中國通史(二)", "中國近代史", "秦漢史", "明清史"}},
          {"世界史學群",
           "World History",
           {"世界通史(一)", "世界通史(二)", "歐洲近代史", "美國史"}}},
         {},
         128,
         22,
         28},
        {"ECO_",
         'B',
         1,
         false,
         "EC",
         {{'2',
           "經濟核心學程",
           "Core Program in Economics",
           21,
           {{"經濟學原理(一)", "Principles of Economics (I)", 3, 1, 1, true},
            {"經濟學原理(二)", "Principles of Economics (II)", 3, 1, 2, true},
            {"微積分(一)", "Calculus (I)", 3, 1, 1, true},
            {"統計學", "Statistics", 3, 2, 1, true},
            {"個體經濟學(一)", "Microeconomics (I)", 3, 2, 1, true},
            {"總體經濟學(一)", "Macroeconomics (I)", 3, 2, 2, true},
            {"計量經濟學", "Econometrics", 3, 3, 1, true}}},
          {'3',
           "經濟理論專業選修學程",
           "Elective Program in Economic Theory",
           12,
           {{"賽局理論", "Game Theory", 3, 3, 1, false},
            {"產業經濟學", "Industrial Economics", 3, 3, 2, false},
            {"國際貿易理論", "International Trade Theory", 3, 3, 1, false},
            {"貨幣銀行學", "Money and Banking", 3, 3, 2, false}}},
          {'3',
           "財經應用專業選修學程",
           "Elective Program in Applied Economics and Finance",
           12,
           {{"財政學", "Public Finance", 3, 3, 1, false},
            {"金融市場", "Financial Markets", 3, 3, 2, false},
            {"公共經濟學", "Public Economics", 3, 4, 1, false, "", false},
            {"經濟預測", "Economic Forecasting", 3, 4, 2, false}}}},
         {1, 2},
         1,
         {{1, {"賽局理論", "產業經濟學", "國際貿易理論", "貨幣銀行學"}, 3, 9}},
         {{"經濟學原理(二)", "*", "經濟學原理(一)"},
          {"個體經濟學(一)", "*", "經濟學原理(二)"},
          {"計量經濟學", "*", "統計學"},
          {"計量經濟學", "#", "微積分(一)"}},
         {{"理論經濟學群", "Economic Theory", {"個體經濟學(一)", "總體經濟學(一)", "賽局理論"}},
          {"應用經濟學群", "Applied Economics", {"財政學", "金融市場", "經濟預測"}}},
         {},
         128,
         21,
         28},
        {"CPC_",
         'B',
         1,
         false,
         "CP",
         {{'2',
           "心理諮商核心學程",
           "Core Program in Psychology and Counseling",
           18,
           {{"普通心理學", "General Psychology", 3, 1, 1, true},
            {"發展心理學", "Developmental Psychology", 3, 1, 2, true},
            {"心理統計", "Psychological Statistics", 3, 2, 1, true},
            {"心理測驗", "Psychological Testing", 3, 2, 2, true},
            {"諮商理論與技術", "Counseling Theories and Techniques", 3, 2, 1, true},
            {"變態心理學", "Abnormal Psychology", 3, 3, 1, true}}},
          {'3',
           "臨床心理專業選修學程",
           "Elective Program in Clinical Psychology",
           15,
           {{"臨床心理學", "Clinical Psychology", 3, 3, 1, false},
            {"心理衡鑑", "Psychological Assessment", 3, 3, 2, false},
            {"心理病理學", "Psychopathology", 3, 3, 2, false},
            {"健康心理學", "Health Psychology", 3, 4, 1, false},
            {"神經心理學導論", "Introduction to Neuropsychology", 3, 4, 2, false}}},
          {'3',
           "諮商輔導專業選修學程",
           "Elective Program in Counseling and Guidance",
           14,
           {{"團體諮商", "Group Counseling", 3, 3, 1, false},
            {"生涯諮商", "Career Counseling", 3, 3, 2, false},
            {"家庭諮商", "Family Counseling", 3, 4, 1, false},
            {"學校輔導工作", "School Guidance Work", 3, 4, 2, false},
            {"諮商倫理", "Ethics in Counseling", 2, 4, 1, false}}}},
         {1, 2},
         1,
         {},
         {{"變態心理學", "*", "普通心理學"},
          {"心理衡鑑", "*", "心理測驗"},
          {"團體諮商", "#", "諮商理論與技術"}},
         {{"臨床學群", "Clinical Psychology", {"臨床心理學", "心理衡鑑", "心理病理學"}},
          {"諮商學群", "Counseling", {"團體諮商", "生涯諮商", "家庭諮商"}}},
         {},
         128,
         18,
         28},
        {"SLM_",
         'B',
         1,
         false,
         "SL",
         {{'2',
           "運動休閒核心學程",
           "Core Program in Sport and Leisure",
           18,
           {{"休閒學概論", "Introduction to Leisure Studies", 3, 1, 1, true},
            {"運動管理學", "Sport Management", 3, 1, 2, true},
            {"運動生理學", "Exercise Physiology", 3, 2, 1, true},
            {"休閒活動設計", "Leisure Activity Design", 3, 2, 2, true},
            {"運動行銷", "Sport Marketing", 3, 2, 2, true},
            {"研究方法", "Research Methods", 3, 3, 1, true}}},
          {'3',
           "休閒產業經營專業選修學程",
           "Elective Program in Leisure Industry Management",
           12,
           {{"休閒產業分析", "Leisure Industry Analysis", 3, 3, 1, false},
            {"觀光遊憩管理", "Tourism and Recreation Management", 3, 3, 2, false},
            {"活動企劃與管理", "Event Planning and Management", 3, 4, 1, false},
            {"休閒服務品質管理", "Service Quality Management in Leisure", 3, 4, 2, false}}},
          {'3',
           "運動健康促進專業選修學程",
           "Elective Program in Exercise and Health Promotion",
           12,
           {{"運動處方", "Exercise Prescription", 3, 3, 1, false},
            {"體適能評估", "Physical Fitness Assessment", 3, 3, 2, false},
            {"運動傷害防護", "Athletic Injury Care", 3, 4, 1, false},
            {"健康促進概論", "Introduction to Health Promotion", 3, 4, 2, false}}}},
         {1, 2},
         1,
         {{2, {"運動處方", "體適能評估", "運動傷害防護", "健康促進概論"}, 3, 9}},
         {{"運動處方", "*", "運動生理學"}, {"運動行銷", "#", "運動管理學"}},
         {{"休閒學群", "Leisure Studies", {"休閒學概論", "休閒產業分析", "觀光遊憩管理"}},
          {"運動學群", "Sport Science", {"運動生理學", "運動處方", "體適能評估"}}},
         {},
         128,
         18,
         28},
        {"MG__",
         'B',
         2,
         true,
         "IM",
         {{'3',
           "國際企業專業選修學程",
           "Elective Program in International Business",
           12,
           {{"國際企業管理", "International Business Management", 3, 2, 1, false},
            {"跨文化管理", "Cross-cultural Management", 3, 2, 2, false},
            {"國際行銷", "International Marketing", 3, 3, 1, false},
            {"全球供應鏈管理", "Global Supply Chain Management", 3, 3, 2, false}}},
          {'4',
           "全球創新跨領域學程",
           "Interdisciplinary Program in Global Innovation",
           12,
           {{"創新與創業", "Innovation and Entrepreneurship", 3, 2, 1, false},
            {"設計思考", "Design Thinking", 3, 2, 2, false},
            {"數位轉型管理", "Digital Transformation Management", 3, 3, 1, false},
            {"社會企業", "Social Enterprise", 3, 3, 2, false}}}},
         {},
         0,
         {},
         {{"國際行銷", "#", "國際企業管理"}},
         {},
         {},
         128,
         24,
         28},
        {"CE__",
         'B',
         1,
         true,
         "GE",
         {{'1',
           "博雅基礎學程",
           "Liberal Arts Foundation Program",
           11,
           {{"大學國文", "College Chinese", 3, 1, 1, true, "", true, "語文能力"},
            {"英文(一)", "English (I)", 2, 1, 1, true, "", true, "語文能力"},
            {"藝術欣賞", "Art Appreciation", 2, 1, 2, false, "", true, "人文藝術領域"},
            {"公民與社會", "Citizenship and Society", 2, 2, 1, false, "", true, "社會科學領域"},
            {"科學與生活", "Science in Everyday Life", 2, 2, 2, false, "", true, "自然科學領域"}}}},
         {},
         0,
         {},
         {},
         {},
         {},
         128,
         0,
         28},
        // The general-education centre's programs name the subject categories
        // offered to the college CE__.
        {"TH__",
         'B',
         1,
         false,
         "TH",
         {{'3', "人文藝術領域", "Humanities and Arts", 4, {}},
          {'3', "社會科學領域", "Social Sciences", 4, {}},
          {'3', "自然科學領域", "Natural Sciences", 4, {}},
          {'3', "語文能力", "Language Skills", 6, {}}},
         {},
         0,
         {},
         {},
         {},
         {},
         128,
         0,
         28},
    };
    return all;
}

// Maps 1 to 一 up to 4 to 四 by index with no range check, so only a Subject's level of 1 to 4 may
// be passed.
const char* level(int number) {
    static const char* const names[] = {"一", "二", "三", "四"};
    return names[number - 1];
}

// Returns a program's memo in Chinese, or in English with `english`. Types '2' and '3' and the
// default branch insert the credit as QString::number prints it, so 23 gives "23". Type '1'
// inserts no number and leaves the credits to each department.
QString programMemo(const Program& program, bool english) {
    const QString credit = QString::number(program.credit);
    switch (program.type) {
    case '1':
        return english ? QStringLiteral("1. Students of the college take this program; the "
                                        "credits required are set by each department.\n2. "
                                        "The college offers the subjects of this program.")
                       : QStringLiteral("一、本院學士班學生須修習本學程，應修學分數依各學系規定。\n"
                                        "二、本學程科目由學院統籌開設。");
    case '2':
        return english ? QStringLiteral("1. The core program of the department: %1 credits are "
                                        "required.\n2. Students take its subjects in the year "
                                        "shown.")
                             .arg(credit)
                       : QStringLiteral("一、本學程為本系必修核心學程，須修畢%1學分。\n"
                                        "二、學生應依年級修習，未修畢者不得畢業。")
                             .arg(credit);
    case '3':
        return english ? QStringLiteral("1. At least %1 credits are required.\n2. Students choose "
                                        "their elective programs before graduation.")
                             .arg(credit)
                       : QStringLiteral("一、本學程至少須修畢%1學分。\n"
                                        "二、學生應於畢業前擇定專業選修學程修習。")
                             .arg(credit);
    default:
        return english ? QStringLiteral("1. Open to students of all departments; %1 credits are "
                                        "required.\n2. A certificate is issued on completion.")
                             .arg(credit)
                       : QStringLiteral("一、本學程開放全校學生修習，須修畢%1學分。\n"
                                        "二、修畢者得申請核發學程證明。")
                             .arg(credit);
    }
}

// One subject of a unit in a year, as written.
struct Written {
    // The program whose row holds the subject. For a foundation subject copied into another unit
    // this stays SE__'s program, and prerequisite and group rows write it so.
    long long programId;
    // The subject's key. A name missing from a map gives a value-initialized Written, and
    // writeLinks tests for its sysno of 0.
    long long sysno;
};

// Writes the rules one year at a time. It keeps the key counters across all years, and through
// m_lines and m_previousYear it keeps each program's key from the year before. So writeYear is
// called once per year in ascending order.
class DemoWriter {
public:
    explicit DemoWriter(sqlite3* db)
        : m_insert(db) {}

    // Resets the stamp counter and the subject maps, then writes every unit's programs and
    // subjects before any unit's links. That way each link finds the keys it names, and link rows
    // get later stamps than the rows they refer to.
    void writeYear(int year) {
        m_minute = 0;
        m_subjects.clear();
        for (const Rules& unit : rules())
            writeUnit(year, unit);
        for (const Rules& unit : rules())
            writeLinks(year, unit);
        // Hands this year's lineage keys on to the next call and empties the per-year maps.
        // m_subjects is emptied at the start of the next call instead.
        m_previousYear = m_lines;
        m_lines.clear();
        m_programs.clear();
    }

    // The counters after every year written so far; fillDemoData stores them once, at the end.
    const KeyCounters& keys() const { return m_keys; }

private:
    // The key of m_subjects and m_programs: the unit code followed by its class code.
    QString unitKey(const QString& unit, const QString& code) const { return unit + code; }

    QString classCode(const Rules& unit, int year) const {
        return depyrCode(QString::fromLatin1(unit.unit), year, unit.classType, unit.classNumber);
    }

    // The counter rises before each stamp, so the first stamp of a year uses 1 and each later call
    // a greater value. Rows written together take one result and share it.
    QString when(int year) { return stamp(year, ++m_minute); }

    void writeUnit(int year, const Rules& unit) {
        const QString dep = QString::fromLatin1(unit.unit);
        const QString code = classCode(unit, year);
        const QString key = unitKey(dep, code);
        // The same class in every year, for the lineage of its programs.
        const QString line = dep + QLatin1Char(unit.classType) + QString::number(unit.classNumber);
        // Counts across all of the unit's programs, not per program, so the code numbers run on
        // from one program to the next.
        int courseNumber = 0;
        for (int p = 0; p < int(unit.programs.size()); ++p) {
            const Program& program = unit.programs[size_t(p)];
            // A fresh key for each program in each year, even when the program continues last
            // year's.
            const long long id = m_keys.next(710, 4, year);
            const QString name = QString::fromUtf8(
                program.renamedIn && year < program.renamedIn ? program.earlierName : program.name);
            // The key the same class and position had last year, or the program's own key when
            // there is none: in rulesFrom, or for a position first written this year. MAT_'s first
            // program in 113 points at its 112 key, and in 112 at itself.
            const long long dna = m_previousYear.value(line + QString::number(p), id);
            QString applied;
            // Only the first program lists the departments its college applies it to, each
            // followed by '/'. SE__ writes MAT_/PHY_/CHE_/CSI_/, and every other program writes an
            // empty string.
            if (p == 0)
                for (const Application& application : unit.applications)
                    applied += QString::fromLatin1(application.department) + QLatin1Char('/');
            // The sort order (p + 1) * 10 gives 10, 20, 30. The character test puts 必 on types '1'
            // and '2' and 選 on '3' and '4'.
            m_insert.program.run(id, year, dep, code, QString(QLatin1Char(program.type)),
                                 program.type <= '2' ? "必" : "選", program.credit, name,
                                 QString::fromUtf8(program.engname), programMemo(program, false),
                                 programMemo(program, true), "", unit.college ? "院" : "系",
                                 applied, (p + 1) * 10, dna, when(year));
            m_programs.insert(key + QString::number(p), id);
            m_lines.insert(line + QString::number(p), id);

            // Restarts for each program, so the relation rows are ordered 10, 20, … within their
            // program.
            int subjectSeq = 0;
            for (const Subject& subject : program.subjects) {
                // Counted before the skip, so a subject's number is the same in every year. MAT_'s
                // 數論導論 holds 14 even in years it is skipped, and 數值分析 after it is MA315 in every
                // year.
                ++courseNumber;
                if (!subject.offered && year < lastYear)
                    continue;
                // A new subject key for every subject in every year; the same subject in the next
                // year gets another key.
                const long long sysno = m_keys.next(700, 0, year);
                // A subject not offered reaches this line only in lastYear, and gets an empty
                // code.
                const QString courseCode = subject.offered
                                               ? QStringLiteral("%1%2%3")
                                                     .arg(QString::fromLatin1(unit.codePrefix))
                                                     .arg(subject.level)
                                                     .arg(courseNumber, 2, 10, QLatin1Char('0'))
                                               : QString();
                // One stamp shared by the subject row and its relation row.
                const QString created = when(year);
                m_insert.subject.run(sysno, year, dep, code, courseCode, subject.name,
                                     subject.engname, subject.credit, subject.eptype, created);
                m_insert.relation.run(year, dep, code, id, sysno, level(subject.level),
                                      subject.seme == 1 ? "上" : "下", subject.must ? "必" : "選",
                                      subject.note, (++subjectSeq) * 10, created);
                // Recorded under the unit so that writeLinks can resolve names to keys; a second
                // subject of the same name in the unit replaces the first here.
                m_subjects[key].insert(QString::fromUtf8(subject.name), {id, sysno});
            }
        }
        // Written after all of the unit's programs, so it gets the unit's last stamp. Both memos
        // carry the graduate credit: 128 gives 最低畢業學分128學分.
        m_insert.basic.run(
            year, dep, code, unit.generalCredit, unit.graduateCredit, unit.mustCredit,
            QStringLiteral("一、本學制學生畢業前應修畢最低畢業學分%1學分。\n"
                           "二、各學程修習規定依本校學程設置辦法辦理。")
                .arg(unit.graduateCredit),
            QStringLiteral("1. Students must earn at least %1 credits to graduate.\n"
                           "2. Programs follow the university's program regulations.")
                .arg(unit.graduateCredit),
            when(year));
    }

    // What refers to programs and subjects: the foundation program's classes,
    // N-choose-M groups, prerequisites and subject groups.
    void writeLinks(int year, const Rules& unit) {
        const QString dep = QString::fromLatin1(unit.unit);
        // Built exactly as in writeUnit, so `key` finds the maps that writeUnit filled this year.
        const QString code = classCode(unit, year);
        const QString key = unitKey(dep, code);

        // For each target class, writes one use row, then a copy of each foundation subject's
        // relation row under the target class, then one row per required subject.
        for (const Application& application : unit.applications) {
            const QString target = QString::fromLatin1(application.department);
            // MAT_ with bachelor() gives the code of its class B1. CSI_ with group(101, ...) gives
            // the code built from type 'G' and number 101.
            const QString targetCode =
                depyrCode(target, year, application.target.type, application.target.number);
            // Always position 0, the foundation program, looked up under the applying unit; the
            // target gets relation rows but no copy of the program row.
            const long long programId = m_programs.value(key + QStringLiteral("0"));
            const QString created = when(year);
            m_insert.use.run(year, dep, code, programId, target, targetCode, application.credit,
                             created);
            // The class receives a copy of the program's subject rows.
            int subjectSeq = 0;
            // front() needs at least one program, which every unit that lists applications has to
            // supply.
            for (const Subject& subject : unit.programs.front().subjects) {
                // The copy keeps SE__'s subject and program keys, so the target's relation rows
                // and later links point at the same subject rows.
                const Written written = m_subjects[key].value(QString::fromUtf8(subject.name));
                m_insert.relation.run(year, target, targetCode, programId, written.sysno,
                                      level(subject.level), subject.seme == 1 ? "上" : "下",
                                      subject.must ? "必" : "選", subject.note, (++subjectSeq) * 10,
                                      created);
                // Recording the copy under the target's key lets the target's own links find it.
                // MAT_'s 高等微積分(一) requires 微積分(二), which exists in MAT_ only through this copy.
                m_subjects[unitKey(target, targetCode)].insert(QString::fromUtf8(subject.name),
                                                               written);
            }
            // Names are looked up in the applying unit's map. PHY_ gets two rows, CHE_ two, CSI_
            // one and MAT_ none.
            for (const char* required : application.required)
                m_insert.subjectUse.run(year, dep, code, target, targetCode, programId,
                                        m_subjects[key].value(QString::fromUtf8(required)).sysno,
                                        created);
        }

        // At most one program choice per unit. N is the number of positions listed and M is
        // programChoiceM, and each member row holds this year's key of the program at its
        // position.
        if (!unit.programChoice.empty()) {
            const long long choice = m_keys.next(710, 6, year);
            const QString created = when(year);
            m_insert.programChoice.run(choice, year, dep, code, int(unit.programChoice.size()),
                                       unit.programChoiceM, created);
            for (const int p : unit.programChoice)
                m_insert.programMember.run(year, choice, m_programs.value(key + QString::number(p)),
                                           created);
        }

        // Choice sequence numbers run 1, 2, … rather than in steps of ten.
        int choiceSeq = 0;
        for (const SubjectChoice& choice : unit.subjectChoices) {
            const long long id = m_keys.next(710, 7, year);
            const QString created = when(year);
            QList<long long> members;
            // Only names written this year become members, and N is their count. MAT_'s first
            // choice lists four subjects, but 數論導論 is written only in lastYear, so earlier years
            // write N 3 and lastYear N 4.
            for (const char* name : choice.subjects)
                if (m_subjects[key].contains(QString::fromUtf8(name)))
                    members.append(m_subjects[key].value(QString::fromUtf8(name)).sysno);
            // The program key is found by the choice's position in this unit's programs.
            m_insert.subjectChoice.run(
                id, year, dep, code, m_programs.value(key + QString::number(choice.program)),
                int(members.size()), choice.m, choice.leastCredit, ++choiceSeq, created);
            for (const long long sysno : members)
                m_insert.subjectMember.run(id, year, sysno, created);
        }

        // A prerequisite is written only when both subjects exist this year. It goes under the
        // subject's own program key, which for a copied foundation subject is SE__'s program.
        for (const Prerequisite& link : unit.prerequisites) {
            const Written subject = m_subjects[key].value(QString::fromUtf8(link.subject));
            const Written pre = m_subjects[key].value(QString::fromUtf8(link.pre));
            if (subject.sysno && pre.sysno)
                m_insert.previous.run(year, dep, code, subject.programId, subject.sysno, link.type,
                                      pre.sysno, when(year));
        }

        // Group order runs 10, 20, … in the order the unit lists its groups.
        int groupSeq = 0;
        for (const SubjectGroup& group : unit.groups) {
            const long long id = m_keys.next(710, 9, year);
            const QString created = when(year);
            m_insert.group.run(id, year, dep, code, group.name, group.engname, (++groupSeq) * 10,
                               created);
            for (const char* name : group.subjects) {
                const Written subject = m_subjects[key].value(QString::fromUtf8(name));
                // Members not written this year are left out; the group row itself is still
                // written.
                if (subject.sysno)
                    m_insert.groupMember.run(year, dep, code, subject.programId, subject.sysno, id,
                                             created);
            }
        }
    }

    RuleInserts m_insert;
    // Lives across all years, so keys keep rising from year to year.
    KeyCounters m_keys;
    // Reset at the start of each year by writeYear and raised by when().
    int m_minute = 0;
    // Per unit (unit code + class code): its subjects by name, including the
    // foundation program's subjects copied to it.
    QHash<QString, QHash<QString, Written>> m_subjects;
    // Per unit and program position: the program's key this year.
    QHash<QString, long long> m_programs;
    // Per class (whatever its year code) and program position: the program's
    // key this year and last year, which the next year's program continues.
    QHash<QString, long long> m_lines;
    // Empty during the first year written, so every program in rulesFrom continues itself.
    QHash<QString, long long> m_previousYear;
};

} // namespace

// Writes the unit tree for every year first, since the rules refer to its classes. Then it calls
// writeYear once per year from rulesFrom upward, in the ascending order the lineage needs, and
// finally stores the key counters in db.
void fillDemoData(sqlite3* db) {
    writeUnitTree(db, university(), firstYear, lastYear);
    DemoWriter writer(db);
    for (int year = rulesFrom; year <= lastYear; ++year)
        writer.writeYear(year);
    writer.keys().store(db);
}

} // namespace kegui::embedded
