-- The plain text the toolbar's Text button adds: one line "Title" in white with a dark border,
-- centred in the lower third of the picture, as long as the clip.
function init() return true end
function execute(n)
    local doc = document.get()
    local d = dialog.new()
    d:set_text("Title")
    d:set_start(0)
    d:set_end(n)
    d:set_xy(0.5, 0.75)
    d:set_fontsize(110)
    d:set_fill_color(0xFFFFFFFF)
    d:set_border_enable(true)
    d:set_border_color(0xFF000000)
    d:set_border_size(3)
    doc:append(d)
    return true
end
