/***************************************************************************
                              infclientes.qs
    Report of the customers by province: the query clientes_provincia laid
    over the template of the same name, shown as a PDF by the desktop.
 ***************************************************************************/

function main(consulta)
{
    var q = new HXSqlQuery("clientes_provincia");
    var rpt = new HXReportViewer;
    if (!rpt.setReportTemplate("clientes_provincia"))
        return "<html><body><p>Sin plantilla</p></body></html>";
    if (!rpt.setReportData(q) || !rpt.renderReport())
        return "<html><body><p>Sin informe</p></body></html>";
    rpt.exec_();
    var paginas = rpt.pageCount() + 1;
    return "<html><body><p>Informe: " + paginas + " páginas</p></body></html>";
}
