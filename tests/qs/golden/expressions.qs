function expresiones(a, b, c) {
    var x = a - b * c;
    x = (a + b) * c;
    x = a ? b : c ? a : b;
    x = !a == b && -a * b || typeof a;
    x = new Date;
    x = new Array(3);
    x = {uno: 1, "dos": 2.5, 3: 'tres'};
    x = [];
    x = [1, a, "b"];
    x = /^[0-9]+\.[a-z]$/g;
    x = /a*/;
    x = a.b.c(1)[2].d;
    a[b](c);
    x = typeof(a, b);
    a = b = c;
    x -= 1; x *= 2; x /= 3; x %= 4;
    delete a.b;
    x = i++ + --j;
    x = 10U + 1.5e3 + 2e-4 + 7L;
    x = function(p) { return p; };
    x = "dijo \"hola\"" + 'it\'s';
    ;
}
