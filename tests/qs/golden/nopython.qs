function f() {
    a();
    //___NOPYTHON[[
    solo_qsa(;;;
    //]]___NOPYTHON
    b();
}
