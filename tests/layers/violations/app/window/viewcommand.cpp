/*
 * Gives CView::OnCommand, declared in display/view.h, an empty body.
 */
#include "display/view.h"

void CView::OnCommand() {}
