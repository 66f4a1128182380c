/***************************************************************************
                              agenda.qs
    Main script of the demo module: greets once when the module starts.
 ***************************************************************************/

function init()
{
    debug("agenda: modulo iniciado");
}

/** The page of the FastCGI server: corvane --dgi fcgi --dgi_parameter agenda.fcgiSaludo:SOCKET */
function fcgiSaludo(consulta)
{
    return "<html><body><p>Agenda: " + consulta + "</p></body></html>";
}
