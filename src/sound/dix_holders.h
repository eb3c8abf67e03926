#pragma once

#include <memory>
#include <type_traits>

namespace Dix {

// Shared owner of a heap object, or of a heap char array: the object is deleted exactly
// once, when its last holder lets go. Holders of a derived type convert to the base.
template <class T> class sp {
public:
    sp() = default;
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    sp(const sp<U>& other)
        : ptr_(other.ptr_)
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    sp& operator=(const sp<U>& other)
    {
        ptr_ = other.ptr_;
        return *this;
    }

    // Adopts p (a char pointer is an array from new[]); null empties the holder.
    void Reset(T* p)
    {
        if constexpr (std::is_same_v<T, char>)
            ptr_.reset(p, std::default_delete<char[]>());
        else
            ptr_.reset(p);
    }
    // Adopts p; the deleter runs instead of delete when the last holder lets go.
    template <class Deleter> void Reset(T* p, Deleter deleter) { ptr_.reset(p, std::move(deleter)); }
    void Clear() { ptr_.reset(); }

    T* get() const { return ptr_.get(); }
    T* operator->() const { return ptr_.get(); }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    long use_count() const { return ptr_.use_count(); }

private:
    template <class U> friend class sp;

    std::shared_ptr<T> ptr_;
};

// Shared holder of an interface pointer. Reset adopts the caller's reference; copying by
// assignment takes one more (AddRef). It never calls Release: owners release what they
// own explicitly.
template <class T> class Com_ptr {
public:
    Com_ptr()
        : cell_(std::make_shared<T*>(nullptr))
    {
    }
    Com_ptr(const Com_ptr&) = delete;

    Com_ptr& operator=(const Com_ptr& other)
    {
        if (cell_ == other.cell_)
            return *this;
        cell_ = other.cell_;
        if (*cell_)
            (*cell_)->AddRef();
        return *this;
    }

    void Reset(T* p) { cell_ = std::make_shared<T*>(p); }
    // Resets to null and returns the slot for a creating call to fill.
    T** GetCreatePtr()
    {
        Reset(nullptr);
        return cell_.get();
    }

    T* get() const { return *cell_; }
    T* operator->() const { return *cell_; }
    explicit operator bool() const { return *cell_ != nullptr; }
    bool SharesWith(const Com_ptr& other) const { return cell_ == other.cell_; }

private:
    std::shared_ptr<T*> cell_;
};

} // namespace Dix
