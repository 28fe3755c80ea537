#pragma once

#include "data/unitstatements.h"

#include <QString>
#include <QtGlobal>

namespace kegui {

// The record of one planning-tree node, filled from a row of the year query.
struct Tnodedata {
    qint32 depyr_id = 0; // the unit's key in the master table
    qint32 parent = 0;   // depyr_id of the parent unit
    qint32 dep_level = 0;
    QString d_type; // X, Y, C, D, B or G
    QString depyr_code;
    QString dep_code;
    QString dep_name; // also the node's caption
    QString location;
    QString aa_flag;
    QString s1_class;

    // Only a childless class row (B or G) opened for rules (aa_flag "2") can be
    // chosen; the caller knows whether the node has children.
    bool isSelectableUnit(bool hasChildren) const {
        return unitsql::selectableUnit(d_type, aa_flag, hasChildren);
    }
};

} // namespace kegui
