/***************************************************************************
                              clientes.qs
    Master form of the customers: shows how many customers there are.
 ***************************************************************************/

function init()
{
    var util = new HXUtil;
    var total = util.sqlSelect("clientes", "COUNT(*)", "1 = 1");
    this.child("lblResumen").text = util.translate("scripts", "Clientes: ") + total;
}

function calculateCounter()
{
    var util = new HXUtil;
    return util.nextCounter("codcliente", this.cursor());
}
