#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace tarvine::desktop::ui_contract {

// The one list model of the UI: rows are gadget values held in QVariants,
// and the roles are the row gadget's properties in declaration order. The
// row type is fixed by the first non-empty set of rows (or up front with
// set_row_type), so every list of the UI works without a model class per
// row record.
class GadgetListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("lists are owned by the UI globals and records")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit GadgetListModel(QObject* parent = nullptr);

    [[nodiscard]] int count() const { return static_cast<int>(rows_.size()); }
    [[nodiscard]] const QList<QVariant>& rows() const { return rows_; }
    [[nodiscard]] QMetaType row_type() const { return row_type_; }

    // Fixes the roles before any row exists (the type of a list that starts
    // empty). Changing the type of a non-empty model resets it.
    void set_row_type(QMetaType type);
    // Replaces every row: one model reset. Every row must hold the same
    // gadget type; a mismatched row is a programming error and aborts.
    void replace(QList<QVariant> rows);
    // Replaces one row in place (dataChanged); false when out of range.
    bool set_row(int index, QVariant row);

    // The row as a gadget value, undefined when out of range.
    Q_INVOKABLE QVariant get(int index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    void adopt_type(QMetaType type);

    QList<QVariant> rows_;
    QMetaType row_type_;
    const QMetaObject* row_meta_ = nullptr;
};

}  // namespace tarvine::desktop::ui_contract
