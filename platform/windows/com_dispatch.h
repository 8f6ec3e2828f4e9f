#pragma once
// Late-bound calls on an automation object: members are looked up by name
// (GetIDsOfNames) and called through IDispatch::Invoke. Owners for the COM
// values that cross that edge (interface pointer, BSTR, VARIANT, SAFEARRAY
// data) and the code page 936 <-> UTF-16 conversion of texts passed to or
// returned by the object. Internal to the Windows backend.

#include <oaidl.h>
#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tavelloq::platform::windows {

// Program text (code page 936) as UTF-16 and back.
std::wstring WideOfGbk(std::string_view gbk);
std::string GbkOfWide(std::wstring_view wide);

// One reference to a COM interface, released with the owner.
template <typename Interface>
class ComRef {
  public:
    ComRef() = default;
    explicit ComRef(Interface* adopted) : pointer_(adopted) {}
    ~ComRef() { Reset(); }
    ComRef(ComRef&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other) {
            Reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    // For functions that hand out a new reference through a void** argument.
    void** Receive() {
        Reset();
        return reinterpret_cast<void**>(&pointer_);
    }
    void Reset() {
        if (pointer_ != nullptr) {
            std::exchange(pointer_, nullptr)->Release();
        }
    }
    // Forgets the reference without releasing it: the object is never freed.
    void Leak() { pointer_ = nullptr; }

  private:
    Interface* pointer_ = nullptr;
};

// A VARIANT that is cleared (its BSTR or SAFEARRAY freed) with its owner.
class Variant {
  public:
    Variant() { VariantInit(&value_); }
    ~Variant() { VariantClear(&value_); }
    Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
    Variant& operator=(Variant&& other) noexcept {
        if (this != &other) {
            VariantClear(&value_);
            value_ = other.value_;
            VariantInit(&other.value_);
        }
        return *this;
    }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    static Variant Integer(long number);
    static Variant Boolean(bool flag);
    // Text of the program (code page 936) as a BSTR.
    static Variant Text(std::string_view gbk);
    // Bytes as a one-dimensional array of VT_UI1, as the object takes a binary body.
    // An empty variant when the array cannot be made.
    static Variant ByteArray(std::string_view bytes);

    VARIANT* get() { return &value_; }
    const VARIANT& value() const { return value_; }

    // The value as a number, 0 when it is none.
    long AsInteger() const;
    // A BSTR value as program text; empty for any other kind.
    std::string AsText() const;
    // The bytes of a one-dimensional byte array; empty for any other kind.
    std::string AsBytes() const;

  private:
    VARIANT value_;
};

// An automation object called by member name. Every call returns the
// HRESULT of the member itself: for a member that raised an error, the code it
// raised (for WinHTTP the Win32 error as HRESULT_FROM_WIN32).
class LateBound {
  public:
    explicit LateBound(ComRef<IDispatch> object) : object_(std::move(object)) {}

    bool Valid() const { return static_cast<bool>(object_); }
    // Releases the object now, or never (Leak), rather than with the owner.
    void Release() { object_.Reset(); }
    void Leak() { object_.Leak(); }

    // A method with `arguments` in their natural order (first argument first).
    HRESULT Call(const wchar_t* member, std::initializer_list<Variant*> arguments,
                 Variant* result = nullptr);
    HRESULT Get(const wchar_t* member, Variant* result);
    // member(index) = value, for an indexed property.
    HRESULT PutIndexed(const wchar_t* member, Variant& index, Variant& value);

  private:
    HRESULT Invoke(const wchar_t* member, WORD kind, std::initializer_list<Variant*> arguments,
                   Variant* result);

    ComRef<IDispatch> object_;
};

}  // namespace tavelloq::platform::windows
