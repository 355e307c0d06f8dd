#include "code_page.h"

#include <windows.h>

namespace brimzel::windows {

size_t wide_size(const wchar_t* text) {
    size_t size = 0;
    while (text[size] != L'\0') ++size;
    return size;
}

// UTF-8 holds every character but takes neither flag.
status to_code_page(const wchar_t* text, size_t size, uint8_t* out, size_t capacity,
                    size_t& written) {
    written = 0;
    if (size == 0) return status::ok;
    bool utf8 = GetACP() == CP_UTF8;
    BOOL used_default = FALSE;
    int converted =
        WideCharToMultiByte(GetACP(), utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, text,
                            static_cast<int>(size), reinterpret_cast<char*>(out),
                            static_cast<int>(capacity), nullptr, utf8 ? nullptr : &used_default);
    if (converted <= 0 || used_default) return status::failed;
    written = static_cast<size_t>(converted);
    return status::ok;
}

lead_byte_table code_page_lead_bytes() {
    lead_byte_table lead_bytes;
    UINT code_page = GetACP();
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        if (IsDBCSLeadByteEx(code_page, static_cast<BYTE>(byte))) {
            lead_bytes.add(static_cast<uint8_t>(byte));
        }
    }
    return lead_bytes;
}

status code_page_size(const wchar_t* text, size_t size, size_t& bytes) {
    int converted = WideCharToMultiByte(GetACP(), 0, text, static_cast<int>(size), nullptr, 0,
                                        nullptr, nullptr);
    if (converted <= 0) return status::failed;
    bytes = static_cast<size_t>(converted);
    return status::ok;
}

status widen(text_view name, wchar_t* out, size_t capacity) {
    if (name.empty() || find_byte(name, 0) < name.size) return status::failed;
    int converted =
        MultiByteToWideChar(GetACP(), MB_ERR_INVALID_CHARS,
                            reinterpret_cast<const char*>(name.data), static_cast<int>(name.size),
                            out, static_cast<int>(capacity - 1));
    if (converted <= 0) return status::failed;
    out[converted] = L'\0';
    return status::ok;
}

}  // namespace brimzel::windows
