/*
 * Calls the members of an automation object by name and moves values across that edge. The
 * factories of Variant turn program values into VARIANTs that own their BSTR or SAFEARRAY; Call,
 * Get and PutIndexed all end in LateBound::Invoke, and AsInteger, AsText and AsBytes turn a result
 * back into program values. A failed call shows in its HRESULT, while a failed conversion gives
 * only an empty or zero value.
 */
#include "platform/windows/com_dispatch.h"

#include <oleauto.h>

#include <climits>
#include <cstring>
#include <vector>

#include "platform/text_types.h"

namespace tavelloq::platform::windows {
namespace {

constexpr UINT GbkCodePage = CodePageGbk;

// The EXCEPINFO of a failed Invoke, its strings freed with it.
struct ExceptionInfo {
    // Zeroed, so the destructor is also right when no exception was raised: SysFreeString accepts
    // null.
    EXCEPINFO info{};
    ~ExceptionInfo() {
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
    // The deferred fill-in has to run first, as the object may leave the other fields blank until
    // it is called. An object fills either scode or wCode; a wCode of 1001 (0x3E9) becomes
    // 0x800203E9.
    HRESULT Code() {
        if (info.pfnDeferredFillIn != nullptr) {
            info.pfnDeferredFillIn(&info);
        }
        if (info.scode != 0) {
            return info.scode;
        }
        return info.wCode != 0 ? MAKE_HRESULT(SEVERITY_ERROR, FACILITY_DISPATCH, info.wCode)
                               : DISP_E_EXCEPTION;
    }
};

// Access to the data of a SAFEARRAY, given back with the owner.
class ArrayData {
  public:
    // Accessing the data locks the array. After a failure data_ is null, which tells the caller
    // through get() and keeps the destructor from undoing a lock that was never taken.
    explicit ArrayData(SAFEARRAY* array) : array_(array) {
        if (FAILED(SafeArrayAccessData(array_, &data_))) {
            data_ = nullptr;
        }
    }
    ~ArrayData() {
        if (data_ != nullptr) {
            SafeArrayUnaccessData(array_);
        }
    }
    ArrayData(const ArrayData&) = delete;
    ArrayData& operator=(const ArrayData&) = delete;
    void* get() const { return data_; }

  private:
    SAFEARRAY* array_;
    void* data_ = nullptr;
};

}  // namespace

// Converts in two passes, the first only counting units. The explicit length means no terminator
// is counted and NUL bytes pass through. Empty input returns early because the system function
// treats length 0 as an error.
std::wstring WideOfGbk(std::string_view gbk) {
    if (gbk.empty() || gbk.size() > INT_MAX) {
        return {};
    }
    const int size = static_cast<int>(gbk.size());
    const int units = MultiByteToWideChar(GbkCodePage, 0, gbk.data(), size, nullptr, 0);
    if (units <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(GbkCodePage, 0, gbk.data(), size, wide.data(), units);
    return wide;
}

std::string GbkOfWide(std::wstring_view wide) {
    if (wide.empty() || wide.size() > INT_MAX) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int bytes =
        WideCharToMultiByte(GbkCodePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::string gbk(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(GbkCodePage, 0, wide.data(), size, gbk.data(), bytes, nullptr, nullptr);
    return gbk;
}

Variant Variant::Integer(long number) {
    Variant v;
    V_VT(&v.value_) = VT_I4;
    V_I4(&v.value_) = number;
    return v;
}

// VARIANT_TRUE is -1, not 1, so the flag can't simply be stored as a number.
Variant Variant::Boolean(bool flag) {
    Variant v;
    V_VT(&v.value_) = VT_BOOL;
    V_BOOL(&v.value_) = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// Empty text still gives a BSTR, of length 0. Only a failed allocation leaves the variant empty.
Variant Variant::Text(std::string_view gbk) {
    const std::wstring wide = WideOfGbk(gbk);
    Variant v;
    BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (text != nullptr) {
        V_VT(&v.value_) = VT_BSTR;
        V_BSTR(&v.value_) = text;
    }
    return v;
}

Variant Variant::ByteArray(std::string_view bytes) {
    Variant v;
    if (bytes.size() > ULONG_MAX) {
        return v;
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (array == nullptr) {
        return v;
    }
    {
        // The inner scope unlocks the array before the variant takes it over: a locked array can't
        // be destroyed, so a later VariantClear would not free it.
        ArrayData data(array);
        if (data.get() == nullptr) {
            // The variant doesn't own the array yet, so it is freed by hand; `data` holds no lock
            // here and won't touch it again.
            SafeArrayDestroy(array);
            return v;
        }
        if (!bytes.empty()) {
            std::memcpy(data.get(), bytes.data(), bytes.size());
        }
    }
    V_VT(&v.value_) = VT_ARRAY | VT_UI1;
    V_ARRAY(&v.value_) = array;
    return v;
}

// Converts into a second VARIANT, so the held value keeps its type. The text "200" gives 200;
// "abc", or a number too large for VT_I4, gives 0.
long Variant::AsInteger() const {
    Variant number;
    if (FAILED(VariantChangeType(number.get(), const_cast<VARIANT*>(&value_), 0, VT_I4))) {
        return 0;
    }
    return V_I4(number.get());
}

std::string Variant::AsText() const {
    if (V_VT(&value_) != VT_BSTR || V_BSTR(&value_) == nullptr) {
        return {};
    }
    return GbkOfWide(std::wstring_view(V_BSTR(&value_), SysStringLen(V_BSTR(&value_))));
}

std::string Variant::AsBytes() const {
    if (V_VT(&value_) != (VT_ARRAY | VT_UI1) || V_ARRAY(&value_) == nullptr) {
        return {};
    }
    SAFEARRAY* array = V_ARRAY(&value_);
    LONG lower = 0;
    LONG upper = -1;
    // An array of no elements has an upper bound one below its lower (0 and -1) and leaves here,
    // before the count is taken.
    if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(array, 1, &upper)) || upper < lower) {
        return {};
    }
    // Both bounds are inclusive: 0 and 4 make 5 bytes. Widening first keeps the subtraction from
    // overflowing a LONG.
    const auto count = static_cast<std::size_t>(static_cast<LONGLONG>(upper) - lower + 1);
    ArrayData data(array);
    if (data.get() == nullptr) {
        return {};
    }
    return std::string(static_cast<const char*>(data.get()), count);
}

HRESULT LateBound::Call(const wchar_t* member, std::initializer_list<Variant*> arguments,
                        Variant* result) {
    return Invoke(member, DISPATCH_METHOD, arguments, result);
}

HRESULT LateBound::Get(const wchar_t* member, Variant* result) {
    return Invoke(member, DISPATCH_PROPERTYGET, {}, result);
}

HRESULT LateBound::PutIndexed(const wchar_t* member, Variant& index, Variant& value) {
    // For a property put the new value comes first in the reversed argument list.
    return Invoke(member, DISPATCH_PROPERTYPUT, {&index, &value}, nullptr);
}

// Looks the name up anew on every call, then invokes the id it got. On failure `*result` keeps its
// old value.
HRESULT LateBound::Invoke(const wchar_t* member, WORD kind,
                          std::initializer_list<Variant*> arguments, Variant* result) {
    // Also the case after Release or Leak, which leave the reference empty.
    if (!object_) {
        return E_POINTER;
    }
    LPOLESTR name = const_cast<LPOLESTR>(member);
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object_->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        return hr;
    }
    // Invoke takes the arguments last to first. The VARIANTs stay owned by the
    // caller's Variants; these are shallow copies.
    std::vector<VARIANT> reversed;
    reversed.reserve(arguments.size());
    for (auto it = arguments.end(); it != arguments.begin();) {
        --it;
        reversed.push_back((*it)->value());
    }
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{};
    parameters.rgvarg = reversed.empty() ? nullptr : reversed.data();
    parameters.cArgs = static_cast<UINT>(reversed.size());
    // A property put must name its new value with DISPID_PROPERTYPUT. Named arguments come first
    // in rgvarg, and the reversal has put the value at index 0.
    if (kind == DISPATCH_PROPERTYPUT) {
        parameters.rgdispidNamedArgs = &putId;
        parameters.cNamedArgs = 1;
    }
    Variant localResult;
    ExceptionInfo exception;
    UINT argumentError = 0;
    hr = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters,
                         kind == DISPATCH_PROPERTYPUT ? nullptr : localResult.get(),
                         &exception.info, &argumentError);
    // The object's own error code replaces the general DISP_E_EXCEPTION, so callers can tell
    // errors apart.
    if (hr == DISP_E_EXCEPTION) {
        return exception.Code();
    }
    if (SUCCEEDED(hr) && result != nullptr) {
        *result = std::move(localResult);
    }
    return hr;
}

}  // namespace tavelloq::platform::windows
