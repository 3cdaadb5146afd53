/*
 * Turns a filter's table of property rows into a new effect item, keeping the order of the rows.
 */
#include "catalogue/Cate1Filters.h"

#include "CUniversalItemVideoEffect.h"

IItemVideoEffect* cate1Item(CVideoEffectFilter* filter, std::initializer_list<Cate1Row> rows) {
    auto* item = new CUniversalItemVideoEffect(filter);
    for (const Cate1Row& row : rows) {
        if (row.kind == VE_PROPERTY_BOOL) {
            // Any value other than zero counts as true.
            item->addBool(row.title, "", row.value != 0.0, row.uniform);
        } else {
            item->addValue(row.kind, row.title, "", row.value, 0.0, row.min, row.max, row.step, row.uniform);
        }
    }
    return item;
}

