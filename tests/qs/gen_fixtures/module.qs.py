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
    

#/** @class_declaration FormInternalObj */
class FormInternalObj(FormDBWidget):
    
    #/** @class_definition FormInternalObj */
    def _class_init(self):
        # DEBUG:: * not-known-seq * <docstring arg00="DOCSTRINGOPEN" arg01="AT" arg02="ID:'file'" arg03="COMMENTCLOSE" />
        self.iface = ifaceCtx(self)
        top = 7
    
    #/** @class_definition interna */
    def interna_init(self):
        cur = HXSqlCursor(u"clientes")
        n = 0
        s = ""
        d = Date()
        a = Array()
        total = 0
        cur.select(u"codigo = 1")
        while cur.next():
            total = qsa_plus(total, cur.valueBuffer(u"importe"))
            if qsa_gt(total, 100):
                break 
        s01_dowhile_1stloop = True
        while s01_dowhile_1stloop or qsa_gt(total, 50):
            s01_dowhile_1stloop = False
            total -= 1
        i = 0
        s01_while_pass = True
        while True:
            if not s01_while_pass:
                i += 1
            s01_while_pass = False
            if not (qsa_lt(i, 3)):
                break
            if qsa_eq(i, 1):
                continue 
            a.append(i)
        # DEBUG:: FOR-IN: k, a
        
        for k in a:
            debug(k)
        s01_when = total
        s01_do_work, s01_work_done = False, False
        if s01_when == 1:
            s01_do_work, s01_work_done = True, True
        if s01_do_work:
            n = 1
            s01_do_work = False  # BREAK
        if s01_when == 2:
            s01_do_work, s01_work_done = True, True
        if s01_do_work:
            pass
        if s01_when == 3:
            s01_do_work, s01_work_done = True, True
        if s01_do_work:
            n = 2
        if not s01_work_done:
            s01_do_work, s01_work_done = True, True
        if s01_do_work:
            n = 0
         #WITH_START
        cur.setModeAccess(cur.Edit)
        cur.setValueBuffer(u"nombre", s)
        selected = cur.valueBuffer(u"sel")
        cur.commitBuffer()
         #WITH_END
        try:
            cur.refreshBuffer()
        except Exception as e:
            e = traceback.format_exc()
            debug(e)
        
        try:
            pass
        except Exception:
            pass
        
        if not cur.isValid():
            return False
        else:
            return total
        
    
    #/** @class_definition oficial */
    def oficial_init(self):
        super(oficial, self.iface).init()
    
    def interna_main(self, x=1):
        x += 1
        y = x
        x += 1
        x += 1
        z = x
        # EXPR??:: del
        # EXPR??:: y
        raise Exception(u"error")
    
    
    #/** @class_definition FormInternalObj */
    def _privada(self):
        pass
    


form = None
