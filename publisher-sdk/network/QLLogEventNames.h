/*
 * Defines one string constant per event through a macro that turns its argument into text, so a
 * constant and its value cannot drift apart. The macro is undefined again at the end and does not
 * reach the files that include this header.
 */
#pragma once

// The names of the events the SDK reports to its server; each constant holds its own name.
#define KITE_QL_EVENT(name) inline constexpr const char* name = #name;

namespace kite {
namespace sdk {

// Renaming an entry also changes the text sent to the server, capitals included. The macro
// supplies the semicolon itself, and inline lets many source files share one definition.
KITE_QL_EVENT(wren_auth_get_fail)
KITE_QL_EVENT(wren_login_start)
KITE_QL_EVENT(wren_auth_suc)
KITE_QL_EVENT(wren_auth_fail)
KITE_QL_EVENT(wren_view_login)
KITE_QL_EVENT(wren_btn_login_code)
KITE_QL_EVENT(wren_login_code_suc)
KITE_QL_EVENT(wren_login_code_fail)
KITE_QL_EVENT(wren_btn_guest)
KITE_QL_EVENT(wren_guest_suc)
KITE_QL_EVENT(wren_guest_fail)
KITE_QL_EVENT(wren_btn_login)
KITE_QL_EVENT(wren_btn_pwd)
KITE_QL_EVENT(wren_btn_pwd_code)
KITE_QL_EVENT(wren_pwd_code_suc)
KITE_QL_EVENT(wren_pwd_code_fail)
KITE_QL_EVENT(wren_btn_pwd_confirm)
KITE_QL_EVENT(wren_pwd_confirm_suc)
KITE_QL_EVENT(wren_pwd_confirm_fail)
KITE_QL_EVENT(wren_view_real_name)
KITE_QL_EVENT(wren_btn_real_name)
KITE_QL_EVENT(wren_real_name_suc)
KITE_QL_EVENT(wren_real_name_fail)
KITE_QL_EVENT(wren_real_name_login)
KITE_QL_EVENT(wren_view_bind_phone)
KITE_QL_EVENT(wren_view_bind_close)
KITE_QL_EVENT(wren_btn_bind_code)
KITE_QL_EVENT(wren_bind_code_suc)
KITE_QL_EVENT(wren_bind_code_fail)
KITE_QL_EVENT(wren_btn_bind)
KITE_QL_EVENT(wren_bind_phone_suc)
KITE_QL_EVENT(wren_bind_phone_fail)
KITE_QL_EVENT(wren_login_done)
KITE_QL_EVENT(wren_view_auth_show)
KITE_QL_EVENT(wren_view_auth_show_Fail)
KITE_QL_EVENT(wren_pay_apple_suc)
KITE_QL_EVENT(wren_pay_apple_receipt_fail)

}  // namespace sdk
}  // namespace kite

#undef KITE_QL_EVENT
