#pragma once

#include <QString>

namespace kegui {

// Login values, planning context and the permission outcome, shared by all
// pages of the main window. Flags are texts compared with "true"/"false".
struct Session {
    static inline const QString app_version = QStringLiteral("1.0.6.11");

    // Set by the login.
    QString user_ident;
    QString user_cname;
    QString user_role_name;
    QString user_is_admin;
    int plan_year = 0;
    int plan_year_ad = 0;
    QString plan_control;

    // Set by the year query and the tree click.
    QString cur_rule_year;
    QString cur_dep_id;
    QString cur_depyr_code;
    QString cur_unit_kind;
    QString cur_s1_class;
    QString det_subject_owned;
};

// The unit strip as it reads now: the chosen unit's college, department and
// class (texts the user may have typed over) and the class's type letter.
struct UnitNames {
    QString college;
    QString department;
    QString unitClass;
    QString classType;
};

} // namespace kegui
