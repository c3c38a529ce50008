#!/usr/bin/env bash
# Loads the Velk Vevudov plug-in into a headless Ardour 7 session (luasession,
# "None (Dummy)" audio backend), once as LV2 and once as VST3, sets Drive, Mix
# and Output, runs the transport, saves, then re-opens the session in a fresh
# ardour7-lua process and checks the values came back.
#
# Usage: ardour_test.sh <VST3 bundle> <LV2 bundle> <scratch dir>
# Needs Debian's `ardour` package (ardour7-lua, ardour-vst3-scanner). Installs nothing.
# Exit 0 on success; non-zero with a "FAIL:" line otherwise.
set -euo pipefail

die() { echo "FAIL: $*" >&2; exit 1; }

[ $# -eq 3 ] || die "usage: $0 <path to VST3 bundle> <path to LV2 bundle> <scratch dir>"
VST3_SRC=$1
LV2_SRC=$2
SCRATCH=$3

LV2_URI="https://odrinaudio.com/plugins/velk-vevudov"
ARDOUR_LUA=${ARDOUR_LUA:-$(command -v ardour7-lua || true)}
VST3_SCANNER=${VST3_SCANNER:-/usr/lib/ardour7/ardour-vst3-scanner}
STEP_TIMEOUT=${STEP_TIMEOUT:-60}

[ -n "$ARDOUR_LUA" ] && [ -x "$ARDOUR_LUA" ] || die "ardour7-lua not found (Debian package 'ardour')"
[ -x "$VST3_SCANNER" ] || die "$VST3_SCANNER not found (Debian package 'ardour')"
[ -d "$VST3_SRC" ] || die "VST3 bundle is not a directory: $VST3_SRC"
[ -d "$LV2_SRC" ] || die "LV2 bundle is not a directory: $LV2_SRC"
[ -f "$LV2_SRC/manifest.ttl" ] || die "LV2 bundle has no manifest.ttl: $LV2_SRC"

mkdir -p "$SCRATCH"
SCRATCH=$(cd "$SCRATCH" && pwd)
WORK="$SCRATCH/ardour-run"
rm -rf "$WORK"
mkdir -p "$WORK/home/.vst3" "$WORK/home/.lv2" "$WORK/home/.config/ardour7"

# Private HOME: Ardour's config, plug-in cache and scan results stay in the scratch dir.
export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
export LV2_PATH="$HOME/.lv2"
unset DISPLAY WAYLAND_DISPLAY || true

cp -a "$VST3_SRC" "$HOME/.vst3/"
cp -a "$LV2_SRC" "$HOME/.lv2/"
VST3_BUNDLE="$HOME/.vst3/$(basename "$VST3_SRC")"

# Release builds of Ardour hide the Dummy backend unless told otherwise;
# plugin-path-vst3 keeps VST3 discovery to the private folder.
cat > "$HOME/.config/ardour7/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="plugin-path-vst3" value="$HOME/.vst3"/>
  </Config>
</Ardour>
EOF

# luasession only reads the VST3 cache and never runs the scanner itself.
# The cache file is named after a hash of the bundle path, so scan the same
# absolute path Ardour later finds on its search path.
echo "== scanning VST3 bundle: $VST3_BUNDLE"
LD_LIBRARY_PATH=/usr/lib/ardour7${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
  timeout "$STEP_TIMEOUT" "$VST3_SCANNER" -f "$VST3_BUNDLE" </dev/null >"$WORK/vst3-scan.log" 2>&1 \
  || { cat "$WORK/vst3-scan.log" >&2; die "ardour-vst3-scanner failed on $VST3_BUNDLE"; }
VST3_UID=$(cat "$HOME"/.cache/ardour7/vst/*.v3i 2>/dev/null | grep -o 'VST3Info uid="[0-9A-F]*"' | head -1 | sed 's/.*uid="\(.*\)"/\1/' || true)
[ -n "$VST3_UID" ] || { cat "$WORK/vst3-scan.log" >&2; die "the VST3 scan left no cache entry with a class id"; }
echo "   VST3 class id: $VST3_UID"

cat > "$WORK/common.lua" <<'LUA'
-- Shared helpers for the create and verify steps.
--  * LV2: JUCE publishes parameters as LV2 patch properties (not control ports);
--    Ardour shows them as property controls holding plain values (dB, %).
--  * VST3: Ardour shows the plug-in's parameters as normalised 0..1 values.
LV2_URI, VST3_UID, SESSION_DIR, SESSION_NAME = arg[2], arg[3], arg[4], arg[5]

WANT = {
  LV2  = { Drive = 18.0, Mix = 40.0, Output = -6.0 },
  VST3 = { Drive = 0.75, Mix = 0.4,  Output = 0.25 },  -- 18 dB, 40 %, -6 dB
}
-- The same settings in plain units, as the plug-in writes them into its own state.
WANT_STATE = { drive = 18.0, mix = 40.0, output = -6.0 }
LABELS = { "Power", "Oversampling", "Frequency", "Width", "Drive", "Amount", "Character", "Mix", "Output" }

function fail(msg) error("CHECK FAILED: " .. msg, 0) end

-- label -> control for each plug-in parameter Ardour exposes on the insert.
-- VST3 controls are named after the parameter; LV2 property controls are named
-- "property-<property URI>".
function controls_by_label(proc)
  local out = {}
  local a = proc:to_automatable()
  for p in a:all_automatable_params():iter() do
    local c = a:automation_control(p, false)
    if not c:isnil() then
      local nm, dl = c:name(), c:desc().label
      for _, l in ipairs(LABELS) do
        if nm == l or dl == l or nm:lower():match(":" .. l:lower() .. "$") then
          out[l] = { ctrl = c, name = nm }
        end
      end
    end
  end
  return out
end

function find_plugin(route)
  local proc = route:nth_plugin(0)
  if proc:isnil() then fail("no plug-in on track " .. route:name()) end
  return proc
end

function check_controls(fmt, proc)
  local ctrls = controls_by_label(proc)
  for name, want in pairs(WANT[fmt]) do
    local e = ctrls[name]
    if not e then fail(fmt .. ": no parameter named " .. name) end
    local got = e.ctrl:get_value()
    local okv = math.abs(got - want) <= 1e-4
    print(string.format("   %-4s control %-7s want %8.4f got %8.4f %s", fmt, name, want, got, okv and "ok" or "MISMATCH"))
    if not okv then fail(string.format("%s %s is %g, expected %g", fmt, name, got, want)) end
  end
end

local B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
local function b64decode(s)
  s = s:gsub("[^%w%+/=]", "")
  local out, acc, nbits = {}, 0, 0
  for ch in s:gmatch(".") do
    if ch == "=" then break end
    acc = ((acc << 6) | (B64:find(ch, 1, true) - 1)) & 0xffffff
    nbits = nbits + 6
    if nbits >= 8 then
      nbits = nbits - 8
      out[#out + 1] = string.char((acc >> nbits) & 0xff)
    end
  end
  return table.concat(out)
end

-- JUCE MemoryBlock::toBase64Encoding(): "<size>.<chars>", 6 bits a char, least significant first
local J64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
local function juce64decode(s)
  local size, chars = s:match("^(%d+)%.(.*)$")
  if not size then return nil end
  size = tonumber(size)
  local bytes = {}
  for i = 1, size do bytes[i] = 0 end
  local bit = 0
  for ch in chars:gmatch(".") do
    local v = (J64:find(ch, 1, true) or 1) - 1
    for k = 0, 5 do
      if bit >= size * 8 then break end
      if (v >> k) & 1 == 1 then
        local i = (bit >> 3) + 1
        bytes[i] = bytes[i] | (1 << (bit & 7))
      end
      bit = bit + 1
    end
  end
  for i = 1, size do bytes[i] = string.char(bytes[i]) end
  return table.concat(bytes)
end

-- copyXmlToBinary(): "VC2!" + uint32 length + XML text
local function juce_xml(blob)
  local at = blob and blob:find("VC2!", 1, true)
  if not at then return nil end
  local len = string.unpack("<I4", blob, at + 4)
  return blob:sub(at + 8, at + 7 + len)
end

local function read_file(path)
  local f = io.open(path, "rb")
  if not f then return nil end
  local d = f:read("a"); f:close(); return d
end

-- The plug-in's own state as Ardour stored it: LV2 through the state extension
-- (plugins/<id>/<state-dir>/state.ttl), VST3 as a base64 <chunk> in the session file.
local function saved_plugin_params(fmt)
  local xml = read_file(SESSION_DIR .. "/" .. SESSION_NAME .. ".ardour")
  if not xml then fail("cannot read the session file") end
  local state
  if fmt == "LV2" then
    local id, tagend
    for pid, e in xml:gmatch('<Processor id="(%d+)"[^>]-type="lv2"[^>]*>()') do id, tagend = pid, e end
    if not id then fail("no LV2 processor in the session file") end
    local dir = xml:match('state%-dir="([^"]+)"', tagend)
    if not dir then fail("the LV2 processor has no saved state dir") end
    local ttl = read_file(SESSION_DIR .. "/plugins/" .. id .. "/" .. dir .. "/state.ttl")
    if not ttl then fail("missing LV2 state file plugins/" .. id .. "/" .. dir .. "/state.ttl") end
    local enc = ttl:match('StateString>%s*"([^"]*)"')
    state = juce_xml(enc and juce64decode(enc))
  else
    local tagend
    for e in xml:gmatch('<Processor id="%d+"[^>]-type="vst3"[^>]*>()') do tagend = e end
    if not tagend then fail("no VST3 processor in the session file") end
    local chunk = xml:match("<chunk>([^<]*)</chunk>", tagend)
    if not chunk then fail("the VST3 processor has no state chunk") end
    state = juce_xml(b64decode(chunk))
  end
  if not state then fail(fmt .. ": the saved plug-in state holds no JUCE XML") end
  local params = {}
  for pid, val in state:gmatch('<PARAM id="([^"]+)" value="([^"]+)"') do params[pid] = tonumber(val) end
  return params
end

function check_saved_state(fmt, want)
  local got = saved_plugin_params(fmt)
  for pid, w in pairs(want) do
    local g = got[pid]
    local okv = g ~= nil and math.abs(g - w) <= 1e-3
    print(string.format("   %-4s plug-in state %-7s want %8.3f got %8s %s", fmt, pid, w, tostring(g), okv and "ok" or "MISMATCH"))
    if not okv then fail(string.format("%s saved plug-in state: %s is %s, expected %g", fmt, pid, tostring(g), w)) end
  end
end

function roll(seconds)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  sleep(seconds)
  local pos = Session:transport_sample()
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  sleep(0.2)
  return pos
end
LUA

cat > "$WORK/create.lua" <<'LUA'
dofile(arg[1] .. "/common.lua")

if AudioEngine:set_backend("None (Dummy)", "", ""):isnil() then fail("Dummy backend unavailable") end
if not create_session(SESSION_DIR, SESSION_NAME, 48000) then fail("create_session failed") end

local specs = {
  { fmt = "LV2",  id = LV2_URI,  ptype = ARDOUR.PluginType.LV2 },
  { fmt = "VST3", id = VST3_UID, ptype = ARDOUR.PluginType.VST3 },
}

local listed = {}
for p in ARDOUR.LuaAPI.list_plugins():iter() do
  if p.unique_id == LV2_URI then listed.LV2 = p.name end
  if p.unique_id == VST3_UID then listed.VST3 = p.name end
end
for _, s in ipairs(specs) do
  if not listed[s.fmt] then fail(s.fmt .. " plug-in not found by Ardour's plug-in manager") end
  print(string.format("   listed as %s: %q", s.fmt, listed[s.fmt]))
end

for _, s in ipairs(specs) do
  local tl = Session:new_audio_track(2, 2, nil, 1, s.fmt, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  if tl:size() ~= 1 then fail("could not add track " .. s.fmt) end
  local tr = tl:front()
  local proc = ARDOUR.LuaAPI.new_plugin(Session, s.id, s.ptype, "")
  if proc:isnil() then fail("could not instantiate the " .. s.fmt .. " plug-in") end
  if tr:add_processor_by_index(proc, 0, nil, true) ~= 0 then fail("could not add the " .. s.fmt .. " plug-in to its track") end

  local ctrls = controls_by_label(proc)
  local shown = {}
  for _, l in ipairs(LABELS) do
    if not ctrls[l] then fail(s.fmt .. ": parameter " .. l .. " not exposed by Ardour") end
    shown[#shown + 1] = string.format("%s=%.4g", l, ctrls[l].ctrl:get_value())
  end
  print("   " .. s.fmt .. " all 9 parameters found; initial values: " .. table.concat(shown, " "))
  for name, v in pairs(WANT[s.fmt]) do
    ctrls[name].ctrl:set_value(v, PBD.GroupControlDisposition.NoGroup)
  end
  print(string.format("   %-4s latency reported to Ardour: %d samples", s.fmt, proc:signal_latency()))
end

-- about a second of transport so both plug-ins process audio
Session:goto_start(false)
local pos = roll(1.2)
print(string.format("   transport rolled to sample %d", pos))
if pos < 24000 then fail("the transport did not roll (position " .. pos .. ")") end

for _, s in ipairs(specs) do check_controls(s.fmt, find_plugin(Session:route_by_name(s.fmt))) end

if Session:save_state("", false, false, false, false, false) ~= 0 then fail("save_state failed") end
print("   session saved")
-- the plug-in itself must have taken the values (not just Ardour's controls)
for _, s in ipairs(specs) do check_saved_state(s.fmt, WANT_STATE) end
close_session()
print("   create step done")
LUA

cat > "$WORK/verify.lua" <<'LUA'
dofile(arg[1] .. "/common.lua")

if AudioEngine:set_backend("None (Dummy)", "", ""):isnil() then fail("Dummy backend unavailable") end
if not load_session(SESSION_DIR, SESSION_NAME) then fail("load_session failed") end

local procs = {}
for _, fmt in ipairs({ "LV2", "VST3" }) do
  local tr = Session:route_by_name(fmt)
  if tr:isnil() then fail("track " .. fmt .. " missing after reload") end
  local proc = find_plugin(tr)
  local want_id = (fmt == "LV2") and LV2_URI or VST3_UID
  local got_id = proc:to_insert():plugin(0):unique_id()
  if got_id ~= want_id then fail(fmt .. " track holds " .. got_id) end
  procs[fmt] = proc
end

-- VST3: Ardour's parameter controls come back with the saved values.
check_controls("VST3", procs.VST3)

-- LV2: Ardour neither stores nor re-reads patch-property values, so its property
-- controls read 0 after a reload; they are shown, and the plug-in is judged by its state.
local function lv2_controls()
  local c = controls_by_label(procs.LV2)
  return string.format("Drive=%g Mix=%g Output=%g", c.Drive.ctrl:get_value(), c.Mix.ctrl:get_value(), c.Output.ctrl:get_value())
end
print("   LV2  property controls after reload (Ardour's copy): " .. lv2_controls())

-- Change Amount so each plug-in must write a fresh state, which also has to carry
-- the Drive/Mix/Output values it restored from the session.
controls_by_label(procs.LV2).Amount.ctrl:set_value(60.0, PBD.GroupControlDisposition.NoGroup)
controls_by_label(procs.VST3).Amount.ctrl:set_value(0.6, PBD.GroupControlDisposition.NoGroup)
roll(0.6)

if Session:save_state("", false, false, false, false, false) ~= 0 then fail("re-save failed") end
local want = { amount = 60.0 }
for k, v in pairs(WANT_STATE) do want[k] = v end
for _, fmt in ipairs({ "LV2", "VST3" }) do check_saved_state(fmt, want) end
close_session()
print("   reload check done")
LUA

SESSION_DIR="$WORK/session"
run_lua() {
  local step=$1 log="$WORK/$1.log" rc=0
  echo "== $step (fresh ardour7-lua process)"
  CI=true timeout "$STEP_TIMEOUT" "$ARDOUR_LUA" "$WORK/$step.lua" "$WORK" "$LV2_URI" "$VST3_UID" "$SESSION_DIR" velk \
    </dev/null >"$log" 2>&1 || rc=$?
  grep -E '^   |CHECK FAILED|^Error|\[ERROR\]|\[FATAL\]' "$log" || true
  # ardour7-lua exits non-zero on a Lua error; a run must also reach its last line
  if [ $rc -ne 0 ] || ! grep -qE '^   (create step|reload check) done' "$log"; then
    echo "---- full log of $step (rc=$rc) ----" >&2
    cat "$log" >&2
    die "$step step failed (rc=$rc)"
  fi
}

run_lua create
[ -f "$SESSION_DIR/velk.ardour" ] || die "the session file was not written"
run_lua verify

echo "PASS: LV2 and VST3 plug-in loaded on the Dummy backend, processed audio, and recalled Drive/Mix/Output from a reloaded session"
