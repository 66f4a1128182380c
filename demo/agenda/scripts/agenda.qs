/***************************************************************************
                              agenda.qs
    Main script of the demo module: greets once when the module starts.
 ***************************************************************************/

function init()
{
    debug("agenda: modulo iniciado");
}
