// The data module over a server the test controls: the login wait and its
// verdicts, coded messages, and how datasets hold and read rows.
#include "data/dberror.h"
#include "data/dm.h"
#include "support/harness.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace kegui;

namespace {

// A server whose answers the test chooses. Silent never answers the login.
class FakeServer final : public Backend {
public:
    // Answer decides how open reacts. Silent emits nothing, so the caller's wait has to run out.
    // Refuse and Accept emit loginAttempt from a zero-delay timer, so the verdict arrives only on
    // a later turn of the event loop, while LoginToServer is already waiting.
    enum class Answer { Silent, Refuse, Accept };

    // Each call appends its user name and password, so tests can check the order of logins and
    // that every password reached the backend. Only Accept sets connected; a refusal leaves it as
    // it was.
    void open(const ConnectionSettings& settings) override {
        opened.append(settings.userName);
        passwords.append(settings.password);
        switch (answer) {
        case Answer::Silent:
            break;
        case Answer::Refuse:
            // The timer takes this as its context, so the emission is dropped if the server is
            // destroyed first. Emitting later rather than inline makes the verdict land inside
            // TDM's wait, not before it starts.
            QTimer::singleShot(0, this, [this] { emit loginAttempt(false); });
            break;
        case Answer::Accept:
            connected = true;
            QTimer::singleShot(0, this, [this] { emit loginAttempt(true); });
            break;
        }
    }
    // Every close is counted, so a test can tell how many times TDM closed the connection around
    // its logins.
    void close() override {
        ++closes;
        connected = false;
    }
    bool isConnected() const override { return connected; }
    // Any statement whose text contains "fail" throws DbError. Every other statement returns the
    // prepared rows, whatever it asks for, so a test sets rows before each query.
    ResultSet query(const QString& tsql) override {
        if (tsql.contains(QLatin1String("fail")))
            throw DbError(QStringLiteral("statement failed"));
        return rows;
    }
    // Commands go through query so that a "fail" command throws the same way; the rows query
    // returns are thrown away.
    void command(const QString& tsql) override { query(tsql); }

    // A fresh server accepts logins, starts disconnected and has no rows.
    Answer answer = Answer::Accept;
    bool connected = false;
    int closes = 0;
    QStringList opened;
    QStringList passwords;
    ResultSet rows;
};

// TDM takes ownership of the fake server. The raw pointer is taken before the unique_ptr is moved
// so the test can still steer the server while dm keeps it alive.
struct Fixture {
    Fixture() {
        auto backend = std::make_unique<FakeServer>();
        server = backend.get();
        dm = std::make_unique<TDM>(std::move(backend));
    }
    FakeServer* server;
    std::unique_ptr<TDM> dm;
};

// Builds a ResultSet from column names and rows. For example, table({"n"}, {{1}, {2}}) gives one
// column and two rows.
ResultSet table(QStringList columns, QList<QVariantList> rows) {
    return {std::move(columns), std::move(rows)};
}

} // namespace

class DmTest : public QObject {
    Q_OBJECT

private slots:
    // With no answer, LoginToServer has to block for at least TDM::loginWaitMs and still return
    // less than 500 ms after that. The verdict keeps its starting value because no refusal came.
    // The single close comes from TDM closing before it opens.
    void silentServerGivesFalseAfterTheWait() {
        Fixture fx;
        fx.server->answer = FakeServer::Answer::Silent;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!fx.dm->LoginToServer(QStringLiteral("meiling"), QStringLiteral("secret")));
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= TDM::loginWaitMs, qPrintable(QString::number(waited)));
        QVERIFY2(waited < TDM::loginWaitMs + 500, qPrintable(QString::number(waited)));
        QVERIFY(fx.dm->loginVerdict()); // nobody answered
        QCOMPARE(fx.server->closes, 1); // closed before, not after
    }

    // The refusal is emitted on the next event-loop turn. The login therefore returns false far
    // sooner than the wait and records a false verdict.
    void refusalEndsTheWaitAtOnce() {
        Fixture fx;
        fx.server->answer = FakeServer::Answer::Refuse;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!fx.dm->LoginToServer(QStringLiteral("meiling"), QStringLiteral("wrong")));
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!fx.dm->loginVerdict());
    }

    // Three logins run on one TDM, and each closes first, so three opens give three closes. A
    // refusal followed by an acceptance still yields a true verdict, because each attempt starts
    // from true.
    void secondLoginClosesAndReconnects() {
        Fixture fx;
        fx.server->answer = FakeServer::Answer::Refuse;
        QVERIFY(!fx.dm->LoginToServer(QStringLiteral("first"), QStringLiteral("p1")));
        fx.server->answer = FakeServer::Answer::Accept;
        QVERIFY(fx.dm->LoginToServer(QStringLiteral("second"), QStringLiteral("p2")));
        QVERIFY(fx.dm->loginVerdict()); // starts true again
        QVERIFY(fx.dm->LoginToServer(QStringLiteral("third"), QStringLiteral("p3")));
        QCOMPARE(fx.server->opened, (QStringList{QStringLiteral("first"), QStringLiteral("second"),
                                                 QStringLiteral("third")}));
        QCOMPARE(fx.server->passwords,
                 (QStringList{QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")}));
        QCOMPARE(fx.server->closes, 3);
        // The password served the handshake only.
        QVERIFY(fx.dm->dcom1().password.isEmpty());
        QVERIFY(!fx.dm->statementLog().join(QLatin1Char(' ')).contains(QLatin1String("p3")));
    }

    // Only id 5000 may set the last message, and the rows test both neighbours. Trace: 5000 "old",
    // then 4999 "new", leaves "old".
    void codedMessages_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("5000 is kept") << 5000 << QStringLiteral("new");
        QTest::newRow("4999 is ignored") << 4999 << QStringLiteral("old");
        QTest::newRow("5001 is ignored") << 5001 << QStringLiteral("old");
    }
    // The first message always sets "old". The second replaces it only when its id is 5000.
    void codedMessages() {
        QFETCH(int, id);
        QFETCH(QString, expected);
        Fixture fx;
        emit fx.server->codedMessage(5000, QStringLiteral("old"));
        emit fx.server->codedMessage(id, QStringLiteral("new"));
        QCOMPARE(fx.dm->lastServerMessage(), expected);
    }

    // Each runQuery replaces the dataset's rows and puts it back on the first row, even after
    // next() had moved it. A failing query keeps its statement text and leaves zero rows, and so
    // does a command. Every statement, the failing one included, is appended to the statement log
    // in order.
    void runQueryDiscardsOldRows() {
        Fixture fx;
        fx.server->rows = table({QStringLiteral("n")}, {{1}, {2}, {3}});
        fx.dm->runQuery(fx.dm->q_tmp, QStringLiteral("select n from t"));
        fx.dm->q_tmp.next();
        QCOMPARE(fx.dm->q_tmp.recordCount(), 3);

        fx.server->rows = table({QStringLiteral("m")}, {{9}});
        fx.dm->runQuery(fx.dm->q_tmp, QStringLiteral("select m from t"));
        QCOMPARE(fx.dm->q_tmp.recordCount(), 1);
        QCOMPARE(fx.dm->q_tmp.fieldInt(QStringLiteral("m")), 9); // back on the first row

        // The fake throws because the text contains "fail". The dataset is emptied rather than
        // keeping the previous query's single row.
        QVERIFY_THROWS_EXCEPTION(
            DbError, fx.dm->runQuery(fx.dm->q_tmp, QStringLiteral("select fail from t")));
        QCOMPARE(fx.dm->q_tmp.recordCount(), 0);
        QCOMPARE(fx.dm->q_tmp.text(), QStringLiteral("select fail from t"));

        fx.dm->runCommand(fx.dm->q_tmp, QStringLiteral("delete t"));
        QCOMPARE(fx.dm->q_tmp.recordCount(), 0);
        QCOMPARE(fx.dm->statementLog(),
                 (QStringList{QStringLiteral("select n from t"), QStringLiteral("select m from t"),
                              QStringLiteral("select fail from t"), QStringLiteral("delete t")}));
    }

    // Column names match in any case, so "Program_Id" finds the declared program_id. In these rows
    // the real 2.5 reads as the text "2.5" and as the integer 2, and a NULL reads as an empty
    // QString and as 0.
    void fieldsByName_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qlonglong>("integer");
        QTest::newRow("declared case") << QStringLiteral("D_TYPE") << QStringLiteral("B") << 0LL;
        QTest::newRow("other case") << QStringLiteral("d_type") << QStringLiteral("B") << 0LL;
        QTest::newRow("number") << QStringLiteral("Program_Id") << QStringLiteral("1150000001")
                                << 1150000001LL;
        QTest::newRow("credit") << QStringLiteral("credit") << QStringLiteral("2.5") << 2LL;
        QTest::newRow("null") << QStringLiteral("memo") << QString() << 0LL;
    }
    void fieldsByName() {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(qlonglong, integer);
        Fixture fx;
        fx.server->rows = table({QStringLiteral("D_TYPE"), QStringLiteral("program_id"),
                                 QStringLiteral("credit"), QStringLiteral("memo")},
                                {{QStringLiteral("B"), 1150000001LL, 2.5, QVariant()}});
        fx.dm->runQuery(fx.dm->q_tmp, QStringLiteral("select ..."));
        QCOMPARE(fx.dm->q_tmp.fieldText(column), text);
        // Rows whose text is "B" skip the fieldInt check, so their integer column value of 0 is
        // never compared.
        if (text != QLatin1String("B"))
            QCOMPARE(fx.dm->q_tmp.fieldInt(column), integer);
    }

    // The after-scroll hook fires whenever the cursor lands on a record: on open, on first() and
    // on next(). Moving past the last row reaches eof without firing it.
    void walkingRowsRunsTheRowHook() {
        Fixture fx;
        Dataset& rows = fx.dm->q_det_prt;
        fx.server->rows =
            table({QStringLiteral("subject_name"), QStringLiteral("credit"),
                   QStringLiteral("update_date")},
                  {{QStringLiteral("微積分"), 3.0, QStringLiteral("2024-05-01 10:20:30.123")},
                   {QStringLiteral("普通物理"), QVariant(), QVariant()}});
        QStringList seen;
        rows.setAfterScroll([&] { seen << rows.fieldText(QStringLiteral("subject_name")); });

        fx.dm->runQuery(rows, QStringLiteral("select ..."));
        QCOMPARE(seen, QStringList{QStringLiteral("微積分")}); // opened on the first record
        // A real 3.0 reads back as the text "3", with no decimal part. fieldDouble also matches
        // "CREDIT" against credit.
        QCOMPARE(rows.fieldText(QStringLiteral("credit")), QStringLiteral("3"));
        QCOMPARE(rows.fieldDouble(QStringLiteral("CREDIT")), 3.0);
        QCOMPARE(rows.fieldDateTime(QStringLiteral("update_date")),
                 QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30, 123)));

        QStringList walked;
        for (rows.first(); !rows.eof(); rows.next())
            walked << rows.fieldText(QStringLiteral("subject_name"));
        QCOMPARE(walked, (QStringList{QStringLiteral("微積分"), QStringLiteral("普通物理")}));
        QCOMPARE(seen.size(), 3); // open, first, next; the end of data is no record
        rows.next();
        QVERIFY(rows.eof());

        // first() and next() fire the hook twice more, taking seen from 3 to 5 before the command
        // runs.
        rows.first();
        rows.next();
        // On the second row, a NULL credit reads as 0.0 and a NULL date as a null QDateTime,
        // neither of them an error.
        QCOMPARE(rows.fieldDouble(QStringLiteral("credit")), 0.0);
        QVERIFY(rows.fieldDateTime(QStringLiteral("update_date")).isNull());

        fx.dm->runCommand(rows, QStringLiteral("delete t"));
        QCOMPARE(seen.size(), 5); // a command brings no record
    }

    // The server form with or without milliseconds, the ISO form with T, a date alone (read as
    // midnight) and a typed QDateTime all parse. A text such as "115" makes fieldDateTime throw
    // DbError.
    void dateTimeTexts_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QDateTime>("expected");
        const QDate day(2024, 5, 1);
        QTest::newRow("server") << QVariant(QStringLiteral("2024-05-01 10:20:30.123"))
                                << QDateTime(day, QTime(10, 20, 30, 123));
        QTest::newRow("seconds") << QVariant(QStringLiteral("2024-05-01 10:20:30"))
                                 << QDateTime(day, QTime(10, 20, 30));
        QTest::newRow("iso") << QVariant(QStringLiteral("2024-05-01T10:20:30"))
                             << QDateTime(day, QTime(10, 20, 30));
        QTest::newRow("date only")
            << QVariant(QStringLiteral("2024-05-01")) << QDateTime(day, QTime(0, 0));
        QTest::newRow("typed") << QVariant(QDateTime(day, QTime(8, 0)))
                               << QDateTime(day, QTime(8, 0));
        QTest::newRow("not a date") << QVariant(QStringLiteral("115")) << QDateTime();
    }
    void dateTimeTexts() {
        QFETCH(QVariant, value);
        QFETCH(QDateTime, expected);
        Fixture fx;
        fx.server->rows = table({QStringLiteral("create_date")}, {{value}});
        fx.dm->runQuery(fx.dm->q_tmp, QStringLiteral("select create_date"));
        // An invalid expected value marks the rows that must throw instead of returning.
        if (expected.isValid())
            QCOMPARE(fx.dm->q_tmp.fieldDateTime(QStringLiteral("create_date")), expected);
        else
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     fx.dm->q_tmp.fieldDateTime(QStringLiteral("create_date")));
    }

    // Asking for a column the result lacks throws DbError, both with a current row and with no
    // rows, so an empty result does not hide a wrong name.
    void unknownColumnIsAnError() {
        Fixture fx;
        fx.server->rows = table({QStringLiteral("a")}, {{1}});
        fx.dm->runQuery(fx.dm->q_tmp, QStringLiteral("select a"));
        QVERIFY_THROWS_EXCEPTION(DbError, fx.dm->q_tmp.fieldText(QStringLiteral("b")));
        // Also when there is no row to read.
        fx.server->rows = table({QStringLiteral("a")}, {});
        fx.dm->runQuery(fx.dm->q_tmp, QStringLiteral("select a"));
        QVERIFY_THROWS_EXCEPTION(DbError, fx.dm->q_tmp.fieldInt(QStringLiteral("b")));
    }
};

KEGUI_TEST_MAIN(DmTest)
#include "tst_dm.moc"
