function acentos() {
    var s = "año café ¿qué?";
    var caña = 1;
    return s + "<&>";
}
