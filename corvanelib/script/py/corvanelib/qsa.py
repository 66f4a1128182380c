# -*- coding: utf-8 -*-
# The script namespace: every generated module star-imports it. Bound in this
# order, a later binding of a name winning: standard modules and Qt's core
# module, the legacy classes and text helpers, the controls factory, then the
# built-ins of the script language.
import logging
import math
import os
import re
import traceback

from PyQt5 import QtCore

import _corvane
from corvanelib.xjcontrolsfactory import bound_class

HXPosPrinter = bound_class("HXPosPrinter")
HXFormSearchDB = bound_class("HXFormSearchDB")
HXSqlQuery = bound_class("HXSqlQuery")
HXSqlCursor = bound_class("HXSqlCursor")
HXTableDB = bound_class("HXTableDB")
HXCodBar = bound_class("HXCodBar")
HXNetwork = bound_class("HXNetwork")
HXReportViewer = bound_class("HXReportViewer")
HXVar = bound_class("HXVar")

from corvanelib.qsabuiltins import ustr, ustr1, filedir  # noqa: E402
from corvanelib.qsahelpers import *  # noqa: E402,F401,F403  (the converter's run-time helpers)
from corvanelib.xjcontrolsfactory import *  # noqa: E402,F401,F403
from corvanelib.xjcontrolsfactory import (FormDBWidget, HXApplication, HXUtil, KZUnpacker, ProxySlot,  # noqa: E402
                                          QObject, Qt, SysType, System, System_class, connect, disconnect,
                                          get_expected_args_num, kzApp, resolveObject, slot_done,
                                          solve_connection)
from corvanelib.qsabuiltins import (Array, Boolean, Date, Dir, File, Function, Math, NumberEdit,  # noqa: E402
                                    Object, QString, RegExp, String, debug, isNaN, parseFloat, parseInt,
                                    parseString, qsa_isEmpty, qsa_length, qsa_plus, qsa_text, qsaRegExp,
                                    undefined)
from corvanelib.hxlegacy.kzsobjects.kzsobjectfactory import *  # noqa: E402,F401,F403

logger = logging.getLogger("corvanelib.qsa")
util = HXUtil()
sys = SysType()


class _Input(object):
    """Text and choice questions through the user prompt: the answer, or None
    when cancelled (and when nobody can answer, off screen)."""

    @staticmethod
    def getText(question, prevtxt="", title="Corvane"):
        return _corvane.promptText(ustr1(question), ustr1(prevtxt), ustr1(title))

    @staticmethod
    def getItem(question, items_list=[], title="Corvane", editable=True):
        return _corvane.promptItem(ustr1(question), [ustr1(i) for i in items_list], ustr1(title), bool(editable))


Input = _Input
