# -*- coding: utf-8 -*-
# QS converter version 3
from corvanelib.qsa import *

#/** @file */

#/** @class_declaration interna */
class interna(object):
    ctx = qsa_instance_value(lambda: Object())
    def __init__(self, context=None):
        self.ctx = context
    
    def init(self):
        self.ctx.interna_init()
    

#/** @class_declaration oficial */
class oficial(interna):
    def __init__(self, context=None):
        super(oficial, self).__init__(context)
    

#/** @class_declaration head */
class head(oficial):
    def __init__(self, context=None):
        super(head, self).__init__(context)
    

#/** @class_declaration ifaceCtx */
class ifaceCtx(head):
    def __init__(self, context=None):
        super(ifaceCtx, self).__init__(context)
    

#/** @class_declaration FormInternalObj */
class FormInternalObj(FormDBWidget):
    
    #/** @class_definition FormInternalObj */
    def _class_init(self):
        self.form = self
        self.iface = ifaceCtx(self)
    
    #/** @class_definition interna */
    def interna_init(self):
        util = HXUtil()
        cursor = HXSqlCursor(u"clientes")
        total = 0
        nombre = ""
        lista = Array()
        otra = Array([1, u"dos"])
        cursor.select(ustr( u"codcliente = '" , util.sqlSelect(u"a", u"b", u"c") , u"'" ))
        while cursor.next():
            total = qsa_plus(total, parseFloat(cursor.valueBuffer(u"importe")))
            if qsa_gt(total, 100) and not cursor.isNull(u"x"):
                break 
        i = 0
        s01_while_pass = True
        while True:
            if not s01_while_pass:
                i += 1
            s01_while_pass = False
            if not (i < qsa_length(lista)):
                break
            if lista[i] == None:
                continue 
            nombre = ustr( qsa_plus(nombre, parseString(lista[i])) , u"\n" )
        
        s01_when = total
        s01_do_work, s01_work_done = False, False
        if s01_when == 0:
            s01_do_work, s01_work_done = True, True
        if s01_do_work:
            debug(u"cero")
            s01_do_work = False  # BREAK
        if s01_when == 1:
            s01_do_work, s01_work_done = True, True
        if s01_do_work:
            pass
        if s01_when == 2:
            s01_do_work, s01_work_done = True, True
        if s01_do_work:
            debug(ustr( u"poco " , total ))
            s01_do_work = False  # BREAK
        if not s01_work_done:
            s01_do_work, s01_work_done = True, True
        if s01_do_work:
            debug(u"mucho")
        s01_dowhile_1stloop = True
        while s01_dowhile_1stloop or qsa_gt(total, 50):
            s01_dowhile_1stloop = False
            total -= 1
         #WITH_START
        cursor.setModeAccess(cursor.Edit)
        cursor.refreshBuffer()
        cursor.setValueBuffer(u"nombre", nombre[0:10].upper())
        cursor.commitBuffer()
         #WITH_END
        try:
            cursor.commit()
        except Exception as e:
            e = traceback.format_exc()
            MessageBox.warning(ustr( u"Error: " , e ), qsa_bitor(MessageBox.Ok, MessageBox.Cancel), MessageBox.NoButton)
        
        msg = qsa_arg(qsa_arg(util.translate(u"scripts", u"%1 de %2"), i), total)
        t = ( ( u"no" if ( total == 0 ) else u"si" ) )
        d = Date()
        # DEBUG:: FOR-IN: k, otra
        for k in otra:
            debug(k)
        return msg
    
    #/** @class_definition oficial */
    def oficial_init(self):
        super(oficial, self.iface).init()
    


form = None
