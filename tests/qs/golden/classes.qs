/** @file */
var form = this;
const LIMITE: Number = 10, NOMBRE = "clientes";

class interna {
    var ctx: Object;
    function interna(context) { this.ctx = context; }
    function init() { this.ctx.interna_init(); }
}

class oficial extends interna {
    static var contador = 0;
    function oficial(context) { interna(context); }
    function total(a: Number, b: Number): Number {
        return a + b * 2;
    }
}

function interna_init() {
    var cursor: HXSqlCursor = this.cursor();
    connect(cursor, "bufferChanged(QString)", this, "iface.bufferChanged");
}

function vacia() {}
