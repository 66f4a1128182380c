/***************************************************************************
                              clientes_rec.qs
    Record form of a customer: a name is required, the balance never negative.
 ***************************************************************************/

function init()
{
    var cursor = this.cursor();
    if (cursor.modeAccess() == cursor.Insert)
        cursor.setValueBuffer("saldo", 0);
}

function validateForm()
{
    var cursor = this.cursor();
    if (cursor.valueBuffer("nombre") == "") {
        MessageBox.warning("El cliente necesita un nombre", MessageBox.Ok);
        return false;
    }
    if (parseFloat(cursor.valueBuffer("saldo")) < 0) {
        MessageBox.warning("El saldo no puede ser negativo", MessageBox.Ok);
        return false;
    }
    return true;
}
