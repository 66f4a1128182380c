/***************************************************************************
                              clientes.qs
    Master form of the customers: shows how many customers there are, and
    the name of the customer the table stands on.
 ***************************************************************************/

function init()
{
    var util = new HXUtil;
    var total = util.sqlSelect("clientes", "COUNT(*)", "1 = 1");
    this.child("lblResumen").text = util.translate("scripts", "Clientes: ") + String(total);
    connect(this.child("tableDBRecords"), "currentChanged()", this, "tableDBRecords_currentChanged");
}

function tableDBRecords_currentChanged()
{
    var cursor = this.cursor();
    this.child("lblResumen").text = util.translate("scripts", "Cliente: ") + cursor.valueBuffer("nombre");
}

function calculateCounter()
{
    var util = new HXUtil;
    return util.nextCounter("codcliente", this.cursor());
}

function resumen(total, activos)
{
    // "%2 de %1" keeps its markers for the catalogue; "0" compares as the number it holds
    var util = new HXUtil;
    var texto = util.translate("scripts", "%2 de %1").arg(total).arg(activos);
    if (total == "0" || activos++ > total)
        texto += " (revisar)";
    return texto;
}

function nombreCorto(nombre, marcas)
{
    // a title in any case goes once; the marks are whole 32-bit numbers even from a text
    var corto = nombre.replace(/^\s*sr\.?\s+/i, "").replace(/ +/g, " ");
    if (marcas & 1)
        corto += " *";
    return corto;
}
