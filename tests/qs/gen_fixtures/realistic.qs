/** @file */
var form = this;
const iface = new ifaceCtx(this);

class interna {
    var ctx:Object;
    function interna( context ) { this.ctx = context; }
    function init() { this.ctx.interna_init(); }
}
class oficial extends interna {
    function oficial( context ) { interna( context ); }
}
class head extends oficial {
    function head( context ) { oficial ( context ); }
}
class ifaceCtx extends head {
    function ifaceCtx( context ) { head( context ); }
}

function interna_init()
{
    var util:HXUtil = new HXUtil();
    var cursor:HXSqlCursor = new HXSqlCursor("clientes");
    var total:Number = 0, nombre:String;
    var lista = [], otra = [1, "dos"];
    cursor.select("codcliente = '" + util.sqlSelect("a", "b", "c") + "'");
    while (cursor.next()) {
        total += parseFloat(cursor.valueBuffer("importe"));
        if (total > 100 && !cursor.isNull("x")) break;
    }
    for (var i = 0; i < lista.length; i++) {
        if (lista[i] == null) continue;
        nombre = nombre + lista[i].toString() + "\n";
    }
    switch (total) {
        case 0:
            debug("cero");
            break;
        case 1:
        case 2: {
            debug("poco " + total);
            break;
        }
        default:
            debug("mucho");
    }
    do {
        total--;
    } while (total > 50);
    with (cursor) {
        setModeAccess(Edit);
        refreshBuffer();
        setValueBuffer("nombre", nombre.left(10).toUpperCase());
        commitBuffer();
    }
    try {
        cursor.commit();
    } catch (e) {
        MessageBox.warning("Error: " + e, MessageBox.Ok | MessageBox.Cancel, MessageBox.NoButton);
    }
    var msg = util.translate("scripts", "%1 de %2").arg(i).arg(total);
    var t = (total === 0 ? "no" : "si");
    var d = new Date;
    for (var k in otra) debug(k);
    return msg;
}
function oficial_init() { this.iface.__init(); }
