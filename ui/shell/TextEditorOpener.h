#pragma once
// The opener of the advanced text editor behind the inspector's text panel: it runs the sub-editor
// window of the text editor on the panel's clip and line, titled with the clip's label, until it
// closes. Installing it again replaces nothing but the same opener.

void InstallTextEditorOpener();
