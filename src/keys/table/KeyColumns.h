#pragma once

// The columns of the key tables, in display order: what the table model (KeyTableModel) fills
// and the table widget (KeyList, which names them as its own) shows. A new column is one entry
// here and one in the column table (KeyTableModel.cpp).
struct KeyColumns {
    enum Column {
        CheckColumn,
        SecretColumn,
        NameColumn,
        EmailColumn,
        IdColumn,
        FprColumn,
        ValidityColumn,
        ExpiresColumn,
        OwnerTrustColumn,
        ColumnCount
    };
};
