-- Follows the clip's length and lays the text out again after each change, with the line's
-- animation (its tags come after the layout's, which leaves the position to a moving one).
function init() return true end
function execute(n)
    local doc = document.get()
    for i = 0, doc:nb_dialog() - 1 do
        local d = doc:get_dialog(i)
        d:set_end(n)
        d:start_fmt()
        d:fmt_all()
        d:animate_fmt()
        d:end_fmt()
    end
    return true
end
