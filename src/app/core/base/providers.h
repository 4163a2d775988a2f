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
    explicit Provider(Create create) : create_(std::move(create)) {}
    std::unique_ptr<T> create(ProviderContainer& c) const { return create_(c); }

private:
    Create create_;
};

template <class T, class Key>
class Family : public ProviderKey {
public:
    using Create = std::function<std::unique_ptr<T>(ProviderContainer&, const Key&)>;
    explicit Family(Create create) : create_(std::move(create)) {}
    std::unique_ptr<T> create(ProviderContainer& c, const Key& key) const {
        return create_(c, key);
    }

private:
    Create create_;
};

// A counted hold on one family member; the member lives while any ref does.
template <class T>
class FamilyRef {
public:
    FamilyRef() = default;
    T* get() const { return ptr_.get(); }
    T* operator->() const { return ptr_.get(); }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return static_cast<bool>(ptr_); }
    void reset() { ptr_.reset(); }

private:
    friend class ProviderContainer;
    explicit FamilyRef(std::shared_ptr<T> p) : ptr_(std::move(p)) {}
    std::shared_ptr<T> ptr_;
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
        auto it = singles_.find(&provider);
        if (it == singles_.end()) {
            std::shared_ptr<T> made = provider.create(*this);
            T* raw = made.get();
            singles_.emplace(&provider, Entry{std::move(made), ++creationCounter_});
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
        singles_.emplace(&provider,
                         Entry{std::shared_ptr<T>(std::move(instance)), ++creationCounter_});
        return *raw;
    }

    template <class T>
    bool exists(const Provider<T>& provider) const {
        return singles_.count(&provider) != 0;
    }

    // Drops the instance; the next read creates a fresh one.
    template <class T>
    void invalidate(const Provider<T>& provider) {
        auto it = singles_.find(&provider);
        if (it == singles_.end()) return;
        auto doomed = std::move(it->second.instance);
        singles_.erase(it);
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
        auto& slot = families_[&family];
        if (!slot) slot = std::make_shared<FamilyTable<T, Key>>();
        return std::static_pointer_cast<FamilyTable<T, Key>>(slot);
    }

    std::map<const ProviderKey*, Entry> singles_;
    std::map<const ProviderKey*, std::shared_ptr<FamilyTableBase>> families_;
    quint64 creationCounter_ = 0;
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
        : NotifierBase(parent), state_(std::move(initial)) {}

    const State& state() const { return state_; }

    // Called with the previous and the next state after every change; the
    // listener goes away with `context`.
    template <class F>
    QMetaObject::Connection listen(QObject* context, F&& callback) {
        auto fn = std::function<void(const State&, const State&)>(std::forward<F>(callback));
        return QObject::connect(this, &NotifierBase::changed, context,
                                [this, fn]() { fn(previous_, state_); });
    }

protected:
    void setState(State next) {
        previous_ = std::exchange(state_, std::move(next));
        emit changed();
    }

private:
    State state_;
    State previous_;
};

// A value computed from other notifiers, recomputed whenever one of them
// changes; listeners hear only real changes.
template <class T>
class DerivedNotifier : public StateNotifier<T> {
public:
    DerivedNotifier(std::function<T()> compute, std::initializer_list<NotifierBase*> sources)
        : StateNotifier<T>(compute()), compute_(std::move(compute)) {
        for (NotifierBase* source : sources)
            QObject::connect(source, &NotifierBase::changed, this, [this] { recompute(); });
    }
    void recompute() {
        T next = compute_();
        if (!(next == this->state())) this->setState(std::move(next));
    }

private:
    std::function<T()> compute_;
};
