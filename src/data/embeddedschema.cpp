#include "embeddedfill.h"

namespace kegui::embedded {
namespace {

// db/schema.sql begins with the line `--, R"sql(` and ends with `-- )sql"`:
// SQL reads both as comments, C++ reads a comma expression whose value is the
// file's text. So the schema has one source and needs no build step.
constexpr const char* schemaText() {
    int head = 0;
    return head
#include "../../db/schema.sql"
        ;
}

} // namespace

const char* schemaSql() {
    static constexpr const char* text = schemaText();
    return text;
}

} // namespace kegui::embedded
