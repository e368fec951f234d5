#include "ui_contract/gadget_list_model.hpp"

#include <QMetaProperty>

#include <cstdio>
#include <cstdlib>

namespace tarvine::desktop::ui_contract {

namespace {
constexpr int kFirstRole = Qt::UserRole + 1;

[[noreturn]] void abort_mixed_rows(const char* expected, const char* got) {
    std::fprintf(stderr, "GadgetListModel: a %s row in a list of %s rows\n", got, expected);
    std::abort();
}
}  // namespace

GadgetListModel::GadgetListModel(QObject* parent) : QAbstractListModel(parent) {}

void GadgetListModel::adopt_type(QMetaType type) {
    row_type_ = type;
    row_meta_ = type.metaObject();
}

void GadgetListModel::set_row_type(QMetaType type) {
    if (type == row_type_) return;
    beginResetModel();
    const bool had_rows = !rows_.isEmpty();
    rows_.clear();
    adopt_type(type);
    endResetModel();
    if (had_rows) Q_EMIT countChanged();
}

void GadgetListModel::replace(QList<QVariant> rows) {
    QMetaType type = row_type_;
    for (const QVariant& row : rows) {
        if (!type.isValid()) type = row.metaType();
        if (row.metaType() != type) abort_mixed_rows(type.name(), row.metaType().name());
    }
    const int before = count();
    beginResetModel();
    rows_ = std::move(rows);
    if (type != row_type_) adopt_type(type);
    endResetModel();
    if (count() != before) Q_EMIT countChanged();
}

bool GadgetListModel::set_row(int index, QVariant row) {
    if (index < 0 || index >= count()) return false;
    if (row.metaType() != row_type_) abort_mixed_rows(row_type_.name(), row.metaType().name());
    rows_[index] = std::move(row);
    const QModelIndex at = createIndex(index, 0);
    Q_EMIT dataChanged(at, at);
    return true;
}

QVariant GadgetListModel::get(int index) const {
    if (index < 0 || index >= count()) return {};
    return rows_[index];
}

int GadgetListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant GadgetListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const QVariant& row = rows_[index.row()];
    if (role == Qt::DisplayRole) return row;
    if (row_meta_ == nullptr) return {};
    const int property = role - kFirstRole + row_meta_->propertyOffset();
    if (role < kFirstRole || property >= row_meta_->propertyCount()) return {};
    return row_meta_->property(property).readOnGadget(row.constData());
}

QHash<int, QByteArray> GadgetListModel::roleNames() const {
    QHash<int, QByteArray> names;
    names.insert(Qt::DisplayRole, "modelData");
    if (row_meta_ == nullptr) return names;
    for (int i = row_meta_->propertyOffset(); i < row_meta_->propertyCount(); ++i) {
        names.insert(kFirstRole + i - row_meta_->propertyOffset(), row_meta_->property(i).name());
    }
    return names;
}

}  // namespace tarvine::desktop::ui_contract
