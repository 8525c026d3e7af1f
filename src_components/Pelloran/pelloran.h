// Pelloran: the page layout and print engine. A client includes this one
// header, derives its view from CGlyphView and its click handler from
// ButtonCommand, and fills a CRecord with one row per body block; the
// layout file (head, body, foot sections of glyph elements) gives the look.
#pragma once

#include "block.h"
#include "buttoncommand.h"
#include "buttondecorator.h"
#include "buttonvisitor.h"
#include "decorator.h"
#include "glyph.h"
#include "glyphattr.h"
#include "glyphfactory.h"
#include "glyphmanager.h"
#include "glyphview.h"
#include "imageglyph.h"
#include "lineglyph.h"
#include "page.h"
#include "record.h"
#include "staticglyph.h"
#include "tableglyph.h"
#include "teechglyph.h"
#include "textglyph.h"
