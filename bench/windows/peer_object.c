/* The WinHTTP request object used bare, late-bound as a script would use it:
 * WinHttp.WinHttpRequest.5.1 made with CoCreateInstance, Open (synchronous), Send, then the
 * body read once, either as ResponseBody (one SAFEARRAY the object hands out) or from
 * ResponseStream in pieces of 1 MiB into the doubling buffer. */

#include <oaidl.h>
#include <objbase.h>
#include <oleauto.h>
#include <string.h>
#include <windows.h>

#include "bench/windows/peer.h"

/* Fetches a body through COM by name alone: each method or property name is turned into a DISPID,
   which is then invoked. FetchObject opens an apartment, creates the object, runs Open and Send,
   then gets one property, whose VARIANT goes to ReadBody or ReadStream. Both append to the
   caller's Memory through Keep, so the bytes outlive the COM objects released here. */
static HRESULT Invoke(IDispatch* object, const wchar_t* member, WORD kind, VARIANT* arguments,
                      UINT count, VARIANT* result) {
    DISPID id = 0;
    LPOLESTR name = (LPOLESTR)member;
    HRESULT status =
        object->lpVtbl->GetIDsOfNames(object, &IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(status)) {
        return status;
    }
    DISPPARAMS parameters = {arguments, NULL, count, 0};
    return object->lpVtbl->Invoke(object, id, &IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters,
                                  result, NULL, NULL);
}

static int ReadStream(IUnknown* held, struct Memory* memory) {
    IStream* stream = NULL;
    if (FAILED(held->lpVtbl->QueryInterface(held, &IID_IStream, (void**)&stream))) {
        return 0;
    }
    static char piece[1 << 20];
    int ok = 1;
    /* Read may succeed with fewer bytes than asked for, so `got`, not the size of the piece,
       decides how much is kept; zero bytes mean the end of the stream. */
    for (ULONG got = 0; ok;) {
        if (FAILED(stream->lpVtbl->Read(stream, piece, sizeof piece, &got)) || got == 0) {
            break;
        }
        ok = Keep(memory, piece, got);
    }
    stream->lpVtbl->Release(stream);
    return ok;
}

static int ReadBody(const VARIANT* body, struct Memory* memory) {
    if (V_VT(body) != (VT_ARRAY | VT_UI1)) {
        return 0;
    }
    SAFEARRAY* array = V_ARRAY(body);
    void* data = NULL;
    if (FAILED(SafeArrayAccessData(array, &data))) {
        return 0;
    }
    /* The elements are single bytes, so their count is the size. Keep copies them before the
       unlock, and the array has to be unlocked before VariantClear in FetchObject can destroy it. */
    const int ok = Keep(memory, data, array->rgsabound[0].cElements);
    SafeArrayUnaccessData(array);
    return ok;
}

int FetchObject(const char* url, int whole, struct Memory* memory) {
    if (FAILED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED))) {
        return 0;
    }
    CLSID type;
    IDispatch* object = NULL;
    int ok = SUCCEEDED(CLSIDFromProgID(L"WinHttp.WinHttpRequest.5.1", &type)) &&
             SUCCEEDED(CoCreateInstance(&type, NULL, CLSCTX_INPROC_SERVER, &IID_IDispatch,
                                        (void**)&object));
    if (ok) {
        wchar_t wide[2048];
        MultiByteToWideChar(CP_UTF8, 0, url, -1, wide, 2048);
        /* Invoke takes the arguments last to first. */
        VARIANT open[3];
        /* Open's parameters are method, address and async, so slot 2 holds GET and slot 0 holds
           false; with async false, Send returns only after the response has arrived. */
        VariantInit(&open[0]);
        V_VT(&open[0]) = VT_BOOL;
        V_BOOL(&open[0]) = VARIANT_FALSE;
        V_VT(&open[1]) = VT_BSTR;
        V_BSTR(&open[1]) = SysAllocString(wide);
        V_VT(&open[2]) = VT_BSTR;
        V_BSTR(&open[2]) = SysAllocString(L"GET");
        ok = SUCCEEDED(Invoke(object, L"Open", DISPATCH_METHOD, open, 3, NULL)) &&
             SUCCEEDED(Invoke(object, L"Send", DISPATCH_METHOD, NULL, 0, NULL));
        VariantClear(&open[1]);
        VariantClear(&open[2]);
    }
    if (ok) {
        VARIANT held;
        VariantInit(&held);
        ok = SUCCEEDED(Invoke(object, whole ? L"ResponseBody" : L"ResponseStream",
                              DISPATCH_PROPERTYGET, NULL, 0, &held));
        if (ok) {
            ok = whole ? ReadBody(&held, memory)
                       : V_VT(&held) == VT_UNKNOWN && ReadStream(V_UNKNOWN(&held), memory);
        }
        /* Drops the stream or array that the VARIANT holds; like the Release below, this has to
           come before CoUninitialize. */
        VariantClear(&held);
    }
    if (object != NULL) {
        object->lpVtbl->Release(object);
    }
    CoUninitialize();
    return ok;
}
