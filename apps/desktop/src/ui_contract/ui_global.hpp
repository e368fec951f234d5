#pragma once

// The base of every C++ UI global and the three declaration macros the
// globals are written with. A property is a Qt property whose setter
// notifies only when the value changes; a callback is a slot for one
// application handler, reached from QML through a Q_INVOKABLE.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <concepts>
#include <functional>

#include "ui_contract/callback.hpp"
#include "ui_contract/gadget_list_model.hpp"

class QQmlEngine;
class QJSEngine;

namespace tarvine::desktop::ui_contract {

class SharedGlobals;

template <class T>
[[nodiscard]] bool same_value(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>) {
        return a == b;
    } else {
        return false;  // records without equality always count as changed
    }
}

class UiGlobal : public QObject {
    Q_OBJECT
    // Bumped whenever a handler is installed on one of the global's
    // callbacks. A binding that calls a callback reads it first, so that it
    // evaluates again once the application installs the real handler.
    Q_PROPERTY(int handlers_revision READ handlers_revision NOTIFY handlers_revisionChanged)

public:
    [[nodiscard]] int handlers_revision() const { return handlers_revision_; }
    // The block this global belongs to; set before any QML sees the global.
    [[nodiscard]] SharedGlobals& globals() const;

Q_SIGNALS:
    void handlers_revisionChanged();

protected:
    UiGlobal() = default;

private:
    friend class SharedGlobals;
    friend void note_handler_installed(UiGlobal& owner);
    int handlers_revision_ = 0;
    SharedGlobals* block_ = nullptr;
};

// Stops the program: a UI global was reached from QML while its engine has
// no shared-globals block.
[[noreturn]] void abort_without_block(const char* global_name);

}  // namespace tarvine::desktop::ui_contract

// Declares a notifying property `name` of type `Type`, its setter
// `set_<name>` and signal `<name>Changed`; the remaining arguments are the
// initial value.
#define TARVINE_PROPERTY(Type, name, ...)                                          \
    Q_PROPERTY(Type name READ name WRITE set_##name NOTIFY name##Changed)          \
public:                                                                            \
    [[nodiscard]] const Type& name() const { return name##_; }                     \
    void set_##name(const Type& value) {                                           \
        if (::tarvine::desktop::ui_contract::same_value(name##_, value)) return;   \
        name##_ = value;                                                           \
        Q_EMIT name##Changed();                                                    \
    }                                                                              \
Q_SIGNALS:                                                                         \
    void name##Changed();                                                          \
                                                                                   \
private:                                                                           \
    Type name##_ = Type(__VA_ARGS__);                                              \
                                                                                   \
public:

// Declares a list property: one model owned by the global for its whole
// life. Replacing the rows resets the model; updating one row changes it in
// place.
#define TARVINE_LIST(name)                                                         \
    Q_PROPERTY(tarvine::desktop::ui_contract::GadgetListModel* name READ name CONSTANT) \
public:                                                                            \
    [[nodiscard]] ::tarvine::desktop::ui_contract::GadgetListModel* name() const { \
        return name##_;                                                            \
    }                                                                              \
                                                                                   \
private:                                                                           \
    ::tarvine::desktop::ui_contract::GadgetListModel* const name##_ =              \
        new ::tarvine::desktop::ui_contract::GadgetListModel(this);                \
                                                                                   \
public:

// Declares callback `name` with result `R` and the parenthesised parameter
// list PARAMS (ARGS repeats the parameter names): the slot `name_slot`, the
// installer `on_<name>` and the QML-callable `name`.
#define TARVINE_CALLBACK(R, name, PARAMS, ARGS)                                    \
public:                                                                            \
    ::tarvine::desktop::ui_contract::Callback<R PARAMS> name##_slot{this};         \
    void on_##name(std::function<R PARAMS> handler) {                              \
        name##_slot.install(std::move(handler));                                   \
    }                                                                              \
    Q_INVOKABLE R name PARAMS { return name##_slot ARGS; }

// The QML singleton plumbing of a global: QML reaches the instance that the
// engine's shared-globals block owns, never a second one.
#define TARVINE_GLOBAL(Name)                                                       \
    QML_ELEMENT                                                                    \
    QML_SINGLETON                                                                  \
public:                                                                            \
    static Name* create(QQmlEngine* qml, QJSEngine* js);                           \
                                                                                   \
private:                                                                           \
    friend class ::tarvine::desktop::ui_contract::SharedGlobals;                   \
    Name() = default;                                                              \
                                                                                   \
public:
