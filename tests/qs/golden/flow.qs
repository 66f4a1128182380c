function flujo(lista, n) {
    var i, total = 0;
    for (i = 0; i < n; i++) {
        if (lista[i] == null)
            continue;
        else if (lista[i] > 100) {
            break;
        } else {
            total += lista[i];
        }
    }
    for (var k in lista) debug(k);
    for (;;) { return; }
    while (n > 0) --n;
    do {
        n++;
    } while (n < 10);
    switch (n) {
        case 1:
        case 2 + 3:
            total = total * 2;
            break;
        case "x":
            break;
        default:
            total = -1;
    }
    switch (total) {}
    with (this.cursor) {
        setValueBuffer("total", total);
    }
    try {
        throw "fallo";
    } catch (e) {
        debug(e);
    }
    try { n = 0; } catch () { }
    return total;
}
