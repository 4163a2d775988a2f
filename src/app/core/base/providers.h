#pragma once
// Application-wide state: one container owns every long-lived service and
// notifier; providers are typed keys into it, created on first read.
//
//   // A notifier holds an immutable state and replaces it whole.
//   struct CounterState {
//       int value = 0;
//       CounterState copyWith(std::optional<int> v) const { return {v.value_or(value)}; }
//   };
//   class CounterNotifier : public StateNotifier<CounterState> {
//   public:
//       void increment() { setState(state().copyWith(state().value + 1)); }
//   };
//   inline const Provider<CounterNotifier> counterProvider{
//       [](ProviderContainer&) { return std::make_unique<CounterNotifier>(); }};
//   inline const Family<ChatController, QString> chatProvider{
//       [](ProviderContainer& c, const QString& id) { return std::make_unique<ChatController>(c,
//       id); }};
//
//   auto& counter = container.read(counterProvider);
//   counter.listen(this, [](const CounterState& prev, const CounterState& next) { ... });
//   FamilyRef<ChatController> chat = container.acquire(chatProvider, conversationId);
//   // the controller is released when the last FamilyRef for that id goes away.

#include <QHash>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <utility>

class ProviderContainer;

// Base of every provider and family: its address is its identity.
class ProviderKey {
public:
    ProviderKey() = default;
    ProviderKey(const ProviderKey&) = delete;
    ProviderKey& operator=(const ProviderKey&) = delete;
};

template <class T>
class Provider : public ProviderKey {
public:
    using Create = std::function<std::unique_ptr<T>(ProviderContainer&)>;
    explicit Provider(Create create) : m_create(std::move(create)) {}
    std::unique_ptr<T> create(ProviderContainer& c) const { return m_create(c); }

private:
    Create m_create;
};

template <class T, class Key>
class Family : public ProviderKey {
public:
    using Create = std::function<std::unique_ptr<T>(ProviderContainer&, const Key&)>;
    explicit Family(Create create) : m_create(std::move(create)) {}
    std::unique_ptr<T> create(ProviderContainer& c, const Key& key) const {
        return m_create(c, key);
    }

private:
    Create m_create;
};

// A counted hold on one family member; the member lives while any ref does.
template <class T>
class FamilyRef {
public:
    FamilyRef() = default;
    T* get() const { return m_ptr.get(); }
    T* operator->() const { return m_ptr.get(); }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return static_cast<bool>(m_ptr); }
    void reset() { m_ptr.reset(); }

private:
    friend class ProviderContainer;
    explicit FamilyRef(std::shared_ptr<T> p) : m_ptr(std::move(p)) {}
    std::shared_ptr<T> m_ptr;
};

class ProviderContainer {
public:
    ProviderContainer() = default;
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The provider's one instance, created on first read.
    template <class T>
    T& read(const Provider<T>& provider) {
        auto it = m_singles.find(&provider);
        if (it == m_singles.end()) {
            std::shared_ptr<T> made = provider.create(*this);
            T* raw = made.get();
            m_singles.emplace(&provider, Entry{std::move(made), ++m_creationCounter});
            return *raw;
        }
        return *static_cast<T*>(it->second.instance.get());
    }

    // Puts a ready instance in place of the provider's own (tests, platform
    // layers); replaces any instance already made.
    template <class T>
    T& overrideWith(const Provider<T>& provider, std::unique_ptr<T> instance) {
        invalidate(provider);
        T* raw = instance.get();
        m_singles.emplace(&provider,
                          Entry{std::shared_ptr<T>(std::move(instance)), ++m_creationCounter});
        return *raw;
    }

    template <class T>
    bool exists(const Provider<T>& provider) const {
        return m_singles.count(&provider) != 0;
    }

    // Drops the instance; the next read creates a fresh one.
    template <class T>
    void invalidate(const Provider<T>& provider) {
        auto it = m_singles.find(&provider);
        if (it == m_singles.end()) return;
        auto doomed = std::move(it->second.instance);
        m_singles.erase(it);
        doomed.reset();
    }

    // One member of a family, shared by every holder of a ref for the same key.
    template <class T, class Key>
    FamilyRef<T> acquire(const Family<T, Key>& family, const Key& key) {
        auto table = familyTable<T, Key>(family);
        if (auto found = table->members[key].lock()) return FamilyRef<T>(found);
        std::weak_ptr<FamilyTable<T, Key>> weakTable = table;
        std::shared_ptr<T> made(family.create(*this, key).release(), [weakTable, key](T* p) {
            // Erase only if the slot still points at an expired member: a
            // fresh member for the same key may already have replaced it.
            if (auto t = weakTable.lock()) {
                auto it = t->members.find(key);
                if (it != t->members.end() && it->second.expired()) t->members.erase(it);
            }
            delete p;
        });
        table->members[key] = made;
        return FamilyRef<T>(made);
    }

    // The live member for a key, if anyone holds one.
    template <class T, class Key>
    FamilyRef<T> peek(const Family<T, Key>& family, const Key& key) {
        auto& members = familyTable<T, Key>(family)->members;
        auto it = members.find(key);
        if (it == members.end()) return {};
        return FamilyRef<T>(it->second.lock());
    }

    template <class T, class Key>
    int liveMemberCount(const Family<T, Key>& family) {
        int n = 0;
        for (const auto& [k, weak] : familyTable<T, Key>(family)->members)
            if (!weak.expired()) ++n;
        return n;
    }

private:
    struct Entry {
        std::shared_ptr<void> instance;
        quint64 order = 0;
    };
    struct FamilyTableBase {
        virtual ~FamilyTableBase() = default;
    };
    template <class T, class Key>
    struct FamilyTable : FamilyTableBase {
        std::map<Key, std::weak_ptr<T>> members;
    };

    // Held by shared_ptr so that a member released after the container is
    // gone does not touch a destroyed table.
    template <class T, class Key>
    std::shared_ptr<FamilyTable<T, Key>> familyTable(const Family<T, Key>& family) {
        auto& slot = m_families[&family];
        if (!slot) slot = std::make_shared<FamilyTable<T, Key>>();
        return std::static_pointer_cast<FamilyTable<T, Key>>(slot);
    }

    std::map<const ProviderKey*, Entry> m_singles;
    std::map<const ProviderKey*, std::shared_ptr<FamilyTableBase>> m_families;
    quint64 m_creationCounter = 0;
};

// Non-template base so QML and connections can see one change signal.
class NotifierBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};

template <class State>
class StateNotifier : public NotifierBase {
public:
    explicit StateNotifier(State initial = {}, QObject* parent = nullptr)
        : NotifierBase(parent), m_state(std::move(initial)) {}

    const State& state() const { return m_state; }

    // Called with the previous and the next state after every change; the
    // listener goes away with `context`.
    template <class F>
    QMetaObject::Connection listen(QObject* context, F&& callback) {
        auto fn = std::function<void(const State&, const State&)>(std::forward<F>(callback));
        return QObject::connect(this, &NotifierBase::changed, context,
                                [this, fn]() { fn(m_previous, m_state); });
    }

protected:
    void setState(State next) {
        m_previous = std::exchange(m_state, std::move(next));
        ++m_notifying;
        emit changed();
        // Listeners have heard the change (a listener's own change included),
        // so the previous state goes: a chat's previous state is a whole copy
        // of its history.
        if (--m_notifying == 0) m_previous = State{};
    }

private:
    State m_state;
    State m_previous;
    int m_notifying = 0;
};

// A value computed from other notifiers, recomputed whenever one of them
// changes; listeners hear only real changes.
template <class T>
class DerivedNotifier : public StateNotifier<T> {
public:
    DerivedNotifier(std::function<T()> compute, std::initializer_list<NotifierBase*> sources)
        : StateNotifier<T>(compute()), m_compute(std::move(compute)) {
        for (NotifierBase* source : sources)
            QObject::connect(source, &NotifierBase::changed, this, [this] { recompute(); });
    }
    void recompute() {
        T next = m_compute();
        if (!(next == this->state())) this->setState(std::move(next));
    }

private:
    std::function<T()> m_compute;
};
