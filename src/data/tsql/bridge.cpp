#include "bridge.h"

#include "../dberror.h"
#include "functions.h"
#include "translator.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <sqlite3.h>

#include <optional>
#include <vector>

namespace kegui::tsql {

namespace {

// Translated batches kept for reuse: the client sends the same texts again
// and again (loaders, look-ups), and batches of one shape that differ only in
// shared literals (a grid's describers, row after row), so translation and
// preparation are paid once.
constexpr int cacheLimit = 256;
// Translations kept for one shape: its literals converted other ways.
constexpr int shapeVariants = 4;

QString sqliteMessage(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Resets a statement when the step loop is left, even by an exception, so the
// next run of the same batch starts clean and no read lock lingers.
class StepGuard {
public:
    explicit StepGuard(sqlite3_stmt* s)
        : m_stmt(s) {}
    ~StepGuard() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    StepGuard(const StepGuard&) = delete;
    StepGuard& operator=(const StepGuard&) = delete;

private:
    sqlite3_stmt* m_stmt;
};

QVariant columnValue(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_NULL:
        return QVariant();
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(s, i)));
    }
    }
}

void bindValue(sqlite3_stmt* s, int index, const QVariant& v) {
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(s, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        sqlite3_bind_int64(s, index, v.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(s, index, v.toDouble());
        return;
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        sqlite3_bind_text(s, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

// The batch's shape: its tokens with every string literal left out, written
// so that no two token lists give the same key.
QString shapeKey(const QList<Token>& tokens) {
    QString key;
    key.reserve(tokens.size() * 10);
    for (const Token& t : tokens) {
        key += QChar(u'a' + int(t.kind));
        if (t.kind == Token::Kind::String)
            continue;
        // The length as one unit, or 0xFFFF and the number for a longer text.
        const qsizetype n = t.text.size();
        key += QChar(char16_t(std::min<qsizetype>(n, 0xFFFF)));
        if (n >= 0xFFFF)
            key += QString::number(n) + u':';
        key += t.text;
    }
    return key;
}

// The value a shared literal of this batch binds, or an invalid QVariant when
// the literal does not convert the way the translation's did.
QVariant sharedValue(const Token& token, SharedLiteral::As as) {
    if (token.kind != Token::Kind::String)
        return {};
    switch (as) {
    case SharedLiteral::As::Text:
        return token.text;
    case SharedLiteral::As::Integer: {
        qint64 i = 0;
        return parseIntText(token.text.toUtf8(), i) ? QVariant(qlonglong(i)) : QVariant();
    }
    case SharedLiteral::As::Real: {
        double d = 0;
        return parseFloatText(token.text.toUtf8(), d) ? QVariant(d) : QVariant();
    }
    }
    return {};
}

Affinity affinityOf(const QString& declared) {
    // SQLite's rules for a declared type, in their order.
    const QString t = declared.toUpper();
    if (t.contains(u"INT"))
        return Affinity::Integer;
    if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT"))
        return Affinity::Text;
    if (t.contains(u"REAL") || t.contains(u"FLOA") || t.contains(u"DOUB"))
        return Affinity::Real;
    return Affinity::Unknown;
}

} // namespace

ColumnTypes readColumnTypes(sqlite3* db) {
    ColumnTypes types;
    QStringList schemas;
    {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            return types;
        }
        const StatementPtr list(s);
        while (sqlite3_step(s) == SQLITE_ROW)
            schemas.append(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))));
    }
    QSet<QString> disagreeing;
    for (const QString& schema : schemas) {
        if (schema == u"temp")
            continue;
        QString quoted = schema;
        quoted.replace(u'"', QStringLiteral("\"\""));
        const QByteArray sql =
            QStringLiteral("SELECT m.name, p.name, p.type FROM \"%1\".sqlite_schema "
                           "AS m, pragma_table_xinfo(m.name, ?1) AS p WHERE "
                           "m.type = 'table'")
                .arg(quoted)
                .toUtf8();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            continue;
        }
        const StatementPtr columns(s);
        const QByteArray name = schema.toUtf8();
        sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        auto text = [s](int i) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                     sqlite3_column_bytes(s, i));
        };
        while (sqlite3_step(s) == SQLITE_ROW) {
            const QString table = (schema + u'.' + text(0)).toLower();
            const QString column = text(1).toLower();
            const Affinity affinity = affinityOf(text(2));
            types.tables[table].insert(column, affinity);
            const auto known = types.names.constFind(column);
            if (known == types.names.constEnd())
                types.names.insert(column, affinity);
            else if (*known != affinity)
                disagreeing.insert(column);
        }
    }
    for (const QString& column : std::as_const(disagreeing))
        types.names.insert(column, Affinity::Unknown);
    return types;
}

struct Bridge::Impl {
    // Where a statement's parameter takes its value: a frame slot, or a
    // shared literal of the batch.
    struct Binding {
        int index = 0;
        bool literal = false;
        int from = 0;
    };
    // A translated batch with its SQLite statements, prepared on first use.
    struct Compiled {
        QString text; // the batch it was translated from
        Program program;
        std::vector<StatementPtr> prepared;
        std::vector<std::vector<Binding>> bindings;
        QList<QPair<int, QString>> keptLiterals; // token, text: literals not shared
    };
    // A batch ready to run: its translation and its shared literals' values.
    struct Bound {
        std::shared_ptr<Compiled> compiled;
        QVariantList literals;
        QString text;
    };

    sqlite3* db = nullptr;
    StatementPtr keyCounter;     // pGetUniqueKey's statement, prepared on first use
    QHash<QString, Bound> cache; // by text
    QHash<QString, QList<std::shared_ptr<Compiled>>> shapeCache; // by shapeKey
    ColumnTypes columns; // read at the first translation that finds tables
    PushConstants push = PushConstants::Yes;
    int tranCount = 0;         // open T-SQL transactions (@@TRANCOUNT)
    bool nestedInHost = false; // the outermost one is a savepoint of the caller's transaction
    const Bound* running = nullptr;

    Bound compile(const QString& text);
    static std::optional<QVariantList> bind(const Compiled& c, const QList<Token>& tokens);
    sqlite3_stmt* statement(Compiled& c, int index, const Op& op);
    void exec(const char* sql, const Op& op);
    QString sourceOf(const Op& op) const;
    [[noreturn]] void fail(const Op& op) const;

    void begin(const Op& op);
    void commit(const Op& op);
    void rollback(const Op& op);
    void rollbackQuietly();
    qint64 nextUniqueKey(qint64 family, qint64 table, qint64 count, const Op& op);
};

Bridge::Impl::Bound Bridge::Impl::compile(const QString& text) {
    if (const auto it = cache.constFind(text); it != cache.constEnd())
        return *it;
    const QList<Token> tokens = tokenize(text);
    const QString shape = shapeKey(tokens);
    Bound bound;
    bound.text = text;
    if (const auto it = shapeCache.constFind(shape); it != shapeCache.constEnd()) {
        for (const std::shared_ptr<Compiled>& c : *it) {
            if (std::optional<QVariantList> values = bind(*c, tokens)) {
                bound.compiled = c;
                bound.literals = std::move(*values);
                break;
            }
        }
    }
    if (!bound.compiled) {
        if (columns.tables.isEmpty())
            columns = readColumnTypes(db);
        auto c = std::make_shared<Compiled>();
        c->text = text;
        c->program = Translator(text, &columns, push, ShareLiterals::Yes).translate();
        c->prepared.resize(size_t(c->program.statements.size()));
        c->bindings.resize(c->prepared.size());
        QSet<int> shared;
        for (const SharedLiteral& literal : std::as_const(c->program.literals))
            shared.insert(literal.token);
        for (int i = 0; i < tokens.size(); ++i)
            if (tokens[i].kind == Token::Kind::String && !shared.contains(i))
                c->keptLiterals.append({i, tokens[i].text});
        const std::optional<QVariantList> values = bind(*c, tokens);
        if (!values) // the batch's own literals always convert as they did
            throw DbError(QStringLiteral("the bridge could not bind the batch's literals"));
        bound.compiled = c;
        bound.literals = *values;
        if (shapeCache.size() >= cacheLimit)
            shapeCache.erase(shapeCache.begin());
        QList<std::shared_ptr<Compiled>>& kept = shapeCache[shape];
        kept.prepend(c);
        if (kept.size() > shapeVariants)
            kept.removeLast();
    }
    if (cache.size() >= cacheLimit)
        cache.erase(cache.begin());
    cache.insert(text, bound);
    return bound;
}

// The values of the shared literals when `tokens`, a batch of the shape `c`
// was translated from, may run as `c`: its other literals are the same and
// each shared one converts as it did there.
std::optional<QVariantList> Bridge::Impl::bind(const Compiled& c, const QList<Token>& tokens) {
    for (const auto& [token, text] : c.keptLiterals)
        if (tokens.value(token).text != text)
            return std::nullopt;
    QVariantList values;
    values.reserve(c.program.literals.size());
    for (const SharedLiteral& literal : c.program.literals) {
        QVariant value = sharedValue(tokens.value(literal.token), literal.as);
        if (!value.isValid())
            return std::nullopt;
        values.append(std::move(value));
    }
    return values;
}

sqlite3_stmt* Bridge::Impl::statement(Compiled& c, int index, const Op& op) {
    StatementPtr& slot = c.prepared[size_t(index)];
    if (!slot) {
        const QByteArray sql = c.program.statements[index].sql.toUtf8();
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                               nullptr) != SQLITE_OK) {
            sqlite3_finalize(s);
            fail(op);
        }
        slot.reset(s);
        // Parameters are named :V<slot>, :T<n> or :N<n> (program.h).
        std::vector<Binding>& bindings = c.bindings[size_t(index)];
        bindings.clear();
        for (int i = 1; i <= sqlite3_bind_parameter_count(s); ++i) {
            const QString name = QString::fromUtf8(sqlite3_bind_parameter_name(s, i));
            if (name.size() < 3 || name[0] != u':')
                continue;
            bindings.push_back({i, name[1] != slotParam, name.mid(2).toInt()});
        }
    }
    return slot.get();
}

// The statement text of `op` as the running batch wrote it: a batch that
// shares another's translation has its own literals.
QString Bridge::Impl::sourceOf(const Op& op) const {
    if (!running || running->text == running->compiled->text || op.firstToken < 0)
        return op.source;
    const QList<Token> tokens = tokenize(running->text);
    const int last = int(tokens.size()) - 1;
    const int from = tokens[std::min(op.firstToken, last)].pos;
    const int to = tokens[std::min(op.lastToken, last)].end;
    return running->text.mid(from, std::max(0, to - from)).simplified();
}

void Bridge::Impl::fail(const Op& op) const {
    throw DbError(QStringLiteral("%1 (in: %2)").arg(sqliteMessage(db), sourceOf(op).left(300)));
}

void Bridge::Impl::exec(const char* sql, const Op& op) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(op);
}

void Bridge::Impl::begin(const Op& op) {
    if (tranCount == 0) {
        // Inside a transaction of the caller's own, the batch's becomes a
        // savepoint of it, so that ROLLBACK undoes only the batch's work.
        nestedInHost = !sqlite3_get_autocommit(db);
        exec(nestedInHost ? "SAVEPOINT tsql_batch" : "BEGIN", op);
    }
    ++tranCount;
}

void Bridge::Impl::commit(const Op& op) {
    if (tranCount == 0)
        throw DbError(QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN "
                                     "TRANSACTION."));
    if (--tranCount == 0)
        exec(nestedInHost ? "RELEASE tsql_batch" : "COMMIT", op);
}

void Bridge::Impl::rollback(const Op& op) {
    if (tranCount == 0)
        throw DbError(QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding "
                                     "BEGIN TRANSACTION."));
    tranCount = 0;
    if (nestedInHost) {
        exec("ROLLBACK TO tsql_batch", op);
        exec("RELEASE tsql_batch", op);
    } else {
        exec("ROLLBACK", op);
    }
}

void Bridge::Impl::rollbackQuietly() {
    if (tranCount == 0)
        return;
    tranCount = 0;
    if (nestedInHost) {
        sqlite3_exec(db, "ROLLBACK TO tsql_batch; RELEASE tsql_batch", nullptr, nullptr, nullptr);
    } else if (!sqlite3_get_autocommit(db)) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

// ACADEMIC..pGetUniqueKey: hands out the next `count` numbers of a key family
// and table code and returns the first. The counter row is written in the
// caller's transaction, so a batch that rolls back gives its number back.
qint64 Bridge::Impl::nextUniqueKey(qint64 family, qint64 table, qint64 count, const Op& op) {
    static const char sql[] =
        "INSERT INTO academic.key_counter (key_family, table_code, last_key) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (key_family, table_code) DO UPDATE SET last_key = last_key + ?3 "
        "RETURNING last_key";
    if (!keyCounter) {
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(prepared);
            fail(op);
        }
        keyCounter.reset(prepared);
    }
    sqlite3_stmt* raw = keyCounter.get();
    // Left reset, so that a batch taking many keys prepares the statement once
    // and the statement holds nothing open between calls.
    const auto resetAfterwards = qScopeGuard([raw] { sqlite3_reset(raw); });
    sqlite3_bind_int64(raw, 1, family);
    sqlite3_bind_int64(raw, 2, table);
    sqlite3_bind_int64(raw, 3, count);
    if (sqlite3_step(raw) != SQLITE_ROW)
        fail(op);
    const qint64 last = sqlite3_column_int64(raw, 0);
    if (sqlite3_step(raw) != SQLITE_DONE)
        fail(op);
    return last - count + 1;
}

Bridge::Bridge(sqlite3* db)
    : d(std::make_unique<Impl>()) {
    d->db = db;
    registerSqlServerSemantics(db);
}

Bridge::~Bridge() {
    d->rollbackQuietly();
}

void Bridge::setPushConstants(PushConstants push) {
    if (push != d->push) {
        d->cache.clear();
        d->shapeCache.clear();
    }
    d->push = push;
}

ResultSet Bridge::run(const QString& tsql) {
    const Impl::Bound bound = d->compile(tsql);
    d->running = &bound;
    const auto done = qScopeGuard([this] { d->running = nullptr; });
    Impl::Compiled& compiled = *bound.compiled;
    const Program& program = compiled.program;
    QVariantList frame(FirstVariableSlot + program.variables.size());
    frame[SlotError] = qlonglong(0);
    frame[SlotRowCount] = qlonglong(0);
    auto variableType = [&](int slot) -> const VarType& {
        return program.variables[slot - FirstVariableSlot].type;
    };

    ResultSet last;
    const int startCount = d->tranCount;
    try {
        size_t pc = 0;
        while (pc < program.ops.size()) {
            const Op& op = program.ops[pc++];
            frame[SlotTranCount] = qlonglong(d->tranCount);
            switch (op.code) {
            case OpCode::Query:
            case OpCode::Command:
            case OpCode::Assign:
            case OpCode::JumpIfFalse: {
                const StatementClock clock;
                sqlite3_stmt* s = d->statement(compiled, op.statement, op);
                const StepGuard guard(s);
                for (const Impl::Binding& b : compiled.bindings[size_t(op.statement)])
                    bindValue(s, b.index, b.literal ? bound.literals.value(b.from) : frame[b.from]);
                ResultSet rows;
                const int columns = sqlite3_column_count(s);
                if (op.code == OpCode::Query)
                    for (int i = 0; i < columns; ++i)
                        rows.columns.append(QString::fromUtf8(sqlite3_column_name(s, i)));
                qlonglong count = 0;
                bool jump = false;
                for (;;) {
                    const int rc = sqlite3_step(s);
                    if (rc == SQLITE_DONE)
                        break;
                    if (rc != SQLITE_ROW)
                        d->fail(op);
                    ++count;
                    if (op.code == OpCode::Query) {
                        QVariantList row;
                        row.reserve(columns);
                        for (int i = 0; i < columns; ++i)
                            row.append(columnValue(s, i));
                        rows.rows.append(std::move(row));
                    } else if (op.code == OpCode::Assign) {
                        // Every row assigns in turn: the last one stays, as
                        // on SQL Server; no row leaves the variables alone.
                        for (int i = 0; i < op.targets.size(); ++i)
                            frame[op.targets[i]] = convertForAssignment(
                                columnValue(s, i), variableType(op.targets[i]));
                    } else if (op.code == OpCode::JumpIfFalse) {
                        jump = sqlite3_column_int64(s, 0) == 0;
                    }
                }
                if (op.code == OpCode::Command)
                    count = sqlite3_changes64(d->db);
                frame[SlotRowCount] = count;
                frame[SlotError] = qlonglong(0);
                if (op.code == OpCode::Query)
                    last = std::move(rows);
                if (jump)
                    pc = size_t(op.jump);
                break;
            }
            case OpCode::Declare:
                for (int slot : op.targets)
                    frame[slot] = QVariant();
                break;
            case OpCode::Begin:
                d->begin(op);
                frame[SlotRowCount] = qlonglong(0);
                break;
            case OpCode::Commit:
                d->commit(op);
                frame[SlotRowCount] = qlonglong(0);
                break;
            case OpCode::Rollback:
                d->rollback(op);
                frame[SlotRowCount] = qlonglong(0);
                break;
            case OpCode::Jump:
                pc = size_t(op.jump);
                break;
            case OpCode::Return:
                pc = program.ops.size();
                break;
            case OpCode::GetUniqueKey: {
                qint64 numbers[3];
                for (int i = 0; i < 3; ++i) {
                    const ProcArg& a = op.args[i];
                    const QVariant v = a.slot >= 0 ? frame[a.slot] : a.value;
                    bool ok = false;
                    numbers[i] = v.toLongLong(&ok);
                    if (!ok || v.typeId() == QMetaType::Double)
                        throw DbError(QStringLiteral("pGetUniqueKey expects whole numbers for "
                                                     "the key family, table code and count."));
                }
                const ProcArg& out = op.args[3];
                if (!out.output || out.slot < 0)
                    throw DbError(QStringLiteral("pGetUniqueKey returns the key in its fourth "
                                                 "argument, which must be an OUTPUT variable."));
                if (numbers[2] < 1)
                    throw DbError(QStringLiteral("pGetUniqueKey hands out at least one key."));
                const qint64 key = d->nextUniqueKey(numbers[0], numbers[1], numbers[2], op);
                frame[out.slot] = convertForAssignment(qlonglong(key), variableType(out.slot));
                frame[SlotRowCount] = qlonglong(1);
                break;
            }
            case OpCode::RoleQuery: {
                // REDERE_RO..tavo_role_query: the roles of a person under
                // the given role version.
                static const char sql[] =
                    "SELECT r.role_name AS role_name FROM redere_ro.prog_role AS r "
                    "JOIN redere_ro.prog_role_member AS m ON m.role_ident = r.ident "
                    "WHERE r.ver_ident = ?1 AND m.user_ident = ?2 ORDER BY m.ident";
                sqlite3_stmt* raw = nullptr;
                if (sqlite3_prepare_v2(d->db, sql, -1, &raw, nullptr) != SQLITE_OK) {
                    sqlite3_finalize(raw);
                    d->fail(op);
                }
                const StatementPtr s(raw);
                for (int i = 0; i < 2; ++i) {
                    const ProcArg& a = op.args[i];
                    bindValue(raw, i + 1, a.slot >= 0 ? frame[a.slot] : a.value);
                }
                ResultSet rows;
                rows.columns = {QStringLiteral("role_name")};
                int rc;
                while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
                    rows.rows.append({columnValue(raw, 0)});
                if (rc != SQLITE_DONE)
                    d->fail(op);
                frame[SlotRowCount] = qlonglong(rows.rows.size());
                last = std::move(rows);
                break;
            }
            }
        }
    } catch (...) {
        // An error ends the batch; what its own transaction did is undone.
        if (d->tranCount > 0)
            d->rollbackQuietly();
        throw;
    }
    if (d->tranCount > startCount) {
        d->rollbackQuietly();
        throw DbError(QStringLiteral("The batch ended inside a transaction it began; the "
                                     "transaction was rolled back."));
    }
    return last;
}

} // namespace kegui::tsql
