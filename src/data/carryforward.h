#pragma once

#include <QList>
#include <QString>
#include <array>

namespace kegui {

class TDM;
struct Session;

// The kinds of rows a carry-forward copies, in the order they are shown.
enum class CarryKind {
    Basic,
    Program,
    Subject,
    ProgramRow,
    Prerequisite,
    SubjectChoice,
    SubjectChoiceMember,
    SubjectGroup,
    GroupMember,
    ProgramChoice,
    ProgramChoiceMember,
    Application,
    ApplicationRow,
    RequiredSubject,
};
inline constexpr int carryKinds = int(CarryKind::RequiredSubject) + 1;

QString carryKindName(CarryKind kind);

// A unit of the rules in one year.
struct CarryUnit {
    QString year;
    QString depId;
    QString depyrCode;
};

// What becomes of the source rows of one kind: made anew, kept (the target
// already holds them, or a subject or group it holds is joined), or left out
// (nothing in the target year to point to).
struct CarryCount {
    int source = 0;
    int made = 0;
    int kept = 0;
    int left = 0;
};

// One row of the source that is not simply copied, and why.
struct CarryConflict {
    CarryKind kind;
    QString row;
    QString outcome;
    QString reason;
};

struct CarryForwardPlan {
    CarryUnit source;
    CarryUnit target;
    std::array<CarryCount, carryKinds> counts{};
    QList<CarryConflict> conflicts;
    // One batch with its own transaction that makes every counted row; empty
    // when there is nothing to make.
    QString batch;

    const CarryCount& count(CarryKind kind) const { return counts[size_t(kind)]; }
    int made() const;
    // The same counts and conflicts: nothing changed between two readings.
    bool sameAs(const CarryForwardPlan& other) const;
};

// The unit that `source` is in `year`, through the year trace; empty codes
// when it has none.
CarryUnit counterpartUnit(TDM& dm, const CarryUnit& source, const QString& year);

// Why the session's user may not carry rules into `target` (empty when they
// may): administrators for any unit; others only into the planning year,
// while maintenance is open, and only for the units assigned to them.
QString carryRefusal(TDM& dm, const Session& session, const CarryUnit& target);

// Reads the source unit's rules and what the target unit already holds, and
// composes the batch. `college` carries the foundation programs' applications
// to the departments too.
CarryForwardPlan planCarryForward(TDM& dm, const CarryUnit& source, const CarryUnit& target,
                                  bool college);

// Sends the plan's batch. False when the server rolled it back because the
// source rows no longer are what the plan counted; an error raises DbError
// and leaves nothing written either.
bool carryForward(TDM& dm, const CarryForwardPlan& plan);

} // namespace kegui
