.pragma library

// The one way an editor stores what it holds into a record: `values` (names
// of the record's properties and the values typed for them) go into the
// record, and `store`, a function of the record, stores it and tells whether
// the database took it (telling the user when not). When the database
// refuses, the record takes back what it held before: only what the database
// took is kept. The editor, whose fields were filled from the record once
// and hold what was typed, stays open then; returns whether it was stored.
function store(record, values, store) {
    var before = {}
    var name
    for (name in values)
        before[name] = record[name]
    for (name in values)
        record[name] = values[name]
    if (store(record))
        return true
    for (name in before)
        record[name] = before[name]
    return false
}
