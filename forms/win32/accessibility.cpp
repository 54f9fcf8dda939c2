#include "accessibility.h"

#include <oleacc.h>

namespace {

// The GUIDs, as Windows' headers define them, here so that nothing is linked
// for them: UI Automation's LiveSetting property, and oleacc's class and
// interface of property services.
constexpr GUID kLiveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr GUID kAccPropServicesClass = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kAccPropServicesInterface = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID kClassFactoryInterface = {
    0x00000001, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// UI Automation's LiveSetting values.
constexpr LONG kPolite = 1;
// EVENT_OBJECT_LIVEREGIONCHANGED, of Windows 8 on; earlier ones pass it by.
constexpr DWORD kLiveRegionChanged = 0x8019;

using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);

// oleacc's property services, made once by its own class factory, without
// COM's registry or apartments; nullptr where there are none.
IAccPropServices* PropertyServices() {
    static IAccPropServices* const services = []() -> IAccPropServices* {
        // Kept for the process: the services live in it.
        HMODULE oleacc = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (oleacc == nullptr) {
            return nullptr;
        }
        const auto getClassObject = reinterpret_cast<GetClassObject>(
            reinterpret_cast<void*>(GetProcAddress(oleacc, "DllGetClassObject")));
        IClassFactory* factory = nullptr;
        if (getClassObject == nullptr ||
            FAILED(getClassObject(kAccPropServicesClass, kClassFactoryInterface,
                                  reinterpret_cast<void**>(&factory)))) {
            return nullptr;
        }
        IAccPropServices* made = nullptr;
        if (FAILED(factory->CreateInstance(nullptr, kAccPropServicesInterface,
                                           reinterpret_cast<void**>(&made)))) {
            made = nullptr;
        }
        factory->Release();
        return made;
    }();
    return services;
}

} // namespace

void MakeLiveRegion(HWND label) {
    IAccPropServices* services = PropertyServices();
    if (services == nullptr) {
        return;
    }
    VARIANT polite{};
    polite.vt = VT_I4;
    polite.lVal = kPolite;
    services->SetHwndProp(label, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                          kLiveSettingProperty, polite);
}

void LiveRegionChanged(HWND label) {
    NotifyWinEvent(kLiveRegionChanged, label, OBJID_CLIENT, CHILDID_SELF);
}
