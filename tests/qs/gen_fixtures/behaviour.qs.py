# -*- coding: utf-8 -*-
# QS converter version 3
from corvanelib.qsa import *

#/** @file */

#/** @class_declaration FormInternalObj */
class FormInternalObj(FormDBWidget):
    
    #/** @class_definition FormInternalObj */
    def _class_init(self):
        self.calls = 0
    
    #/** @class_definition tick */
    def tick(self):
        self.calls += 1
        return self.calls
    
    #/** @class_definition forContinue */
    def forContinue(self):
        s = u""
        i = 0
        s01_while_pass = True
        while True:
            if not s01_while_pass:
                i += 1
            s01_while_pass = False
            if not (qsa_lt(i, 5)):
                break
            if qsa_eq(i, 2):
                continue 
            s = ustr( s , u"," , i )
        
        return s
    
    #/** @class_definition nestedFor */
    def nestedFor(self):
        s = u""
        i = 0
        s02_while_pass = True
        while True:
            if not s02_while_pass:
                i += 1
            s02_while_pass = False
            if not (qsa_lt(i, 3)):
                break
            j = 0
            s03_while_pass = True
            while True:
                if not s03_while_pass:
                    j += 1
                s03_while_pass = False
                if not (qsa_lt(j, 3)):
                    break
                if qsa_eq(j, 1):
                    continue 
                s = ustr( s , u"" , i , j , u";" )
            
            if qsa_eq(i, 1):
                continue 
            s = ustr( s , u"|" )
        
        return s
    
    #/** @class_definition testOnce */
    def testOnce(self):
        self.calls = 0
        while True:
            if not (qsa_lt(self.tick(), 5)):
                break
            if qsa_eq(self.calls, 2):
                continue 
        
        return self.calls
    
    #/** @class_definition switchBreak */
    def switchBreak(self, x=None):
        s = u""
        s01_when = x
        s01_do_work, s01_work_done = False, False
        if s01_when == 1:
            s01_do_work, s01_work_done = True, True
        if s01_do_work:
            s = ustr( s , u"a" )
        if s01_when == 2:
            s01_do_work, s01_work_done = True, True
        if s01_do_work:
            s = ustr( s , u"b" )
            s01_do_work = False  # BREAK
        if s01_when == 3:
            s01_do_work, s01_work_done = True, True
        if s01_do_work:
            if qsa_eq(x, 3):
                s = ustr( s , u"c" )
                s01_do_work = False  # BREAK
            if s01_do_work:
                s = ustr( s , u"X" )
        
        if s01_when == 4:
            s01_do_work, s01_work_done = True, True
        if s01_do_work:
            try:
                s = ustr( s , u"d" )
                s01_do_work = False  # BREAK
            except Exception:
                pass
            
            if s01_do_work:
                s = ustr( s , u"Y" )
        
        if s01_when == 5:
            s01_do_work, s01_work_done = True, True
        if s01_do_work:
            while True:
                s = ustr( s , u"w" )
                break 
            s = ustr( s , u"e" )
            s01_do_work = False  # BREAK
        
        if not s01_work_done:
            s01_do_work, s01_work_done = True, True
        if s01_do_work:
            s = ustr( s , u"z" )
        return s
    
    #/** @class_definition doWhile */
    def doWhile(self):
        i = 0
        s = u""
        s01_dowhile_1stloop = True
        while s01_dowhile_1stloop or qsa_lt(i, 4):
            s01_dowhile_1stloop = False
            i += 1
            if qsa_eq(i, 2):
                continue 
            s = ustr( s , u"" , i )
        
        n = 0
        s02_dowhile_1stloop = True
        while s02_dowhile_1stloop or False:
            s02_dowhile_1stloop = False
            n += 1
        return ustr( s , u"/" , n )
    
    #/** @class_definition strMode */
    def strMode(self, n=None):
        return ustr( qsa_plus(n, 1) , u"x" )
    
    #/** @class_definition strMode2 */
    def strMode2(self, n=None):
        return ustr( u"x" , n , 1 )
    
    #/** @class_definition eqq */
    def eqq(self, a=None, b=None):
        return a == b
    
    #/** @class_definition isNull */
    def isNull(self, a=None):
        return a is not None
    
    #/** @class_definition flags */
    def flags(self):
        return 1 | 4 | 8
    
    #/** @class_definition notCmp */
    def notCmp(self, a=None, b=None):
        return ( not a ) == b
    
    #/** @class_definition lengths */
    def lengths(self, s=None):
        a = Array([1, 2])
        return ustr( qsa_length(s) , u":" , qsa_length(a) , u":" , qsa_isEmpty(s) )
    
    #/** @class_definition inc */
    def inc(self):
        x = 1
        y = x
        x += 1
        x += 1
        z = x
        return ustr( u"" , x , y , z )
    
    #/** @class_definition keys */
    def keys(self):
        o = { u"uno" : ( 1 ) , }
        return o[u"uno"]
    


form = None
