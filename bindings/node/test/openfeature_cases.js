'use strict';
// The flags both OpenFeature providers are asked, through their SDKs: a
// document, and for each flag the evaluation, the host and what comes back.

const document = [
  '<Features>',
  '  <Feature name="Tools" enabled="1">',
  '    <Configs><Disable platform="mac-all"/></Configs>',
  '    <Properties>',
  '      <Property name="unit" value="mm"/>',
  '      <Property name="unit" value="cm"/>',
  '      <Property name="zoom" value="1.5"/>',
  '      <Property name="steps" value="-2e3"/>',
  '      <Property name="layout" value="{&quot;columns&quot;: 2}"/>',
  '      <Property name="oddZoom" value="1.5x"/>',
  '      <Property name="blank" value=""/>',
  '      <Property name="hash#name" value="kept"/>',
  '    </Properties>',
  '    <Features><Feature name="Ruler" enabled="1"/></Features>',
  '  </Feature>',
  '  <Feature name="Reports" enabled="0"/>',
  '  <Feature name="Share" enabled="0">',
  '    <Configs><Enable licensing="pro"/></Configs>',
  '  </Feature>',
  '</Features>',
].join('\n');

const windows = {
  platform: 'win64',
  language: 'en_US',
  licensing: 'pro'
};
const mac = {
  platform: 'mac64',
  language: 'en_US',
  licensing: 'home'
};

// [name, flag type, key, default, context, expected details]
const cases = [
  [
    'a feature the context enables', 'Boolean', 'Tools', false, windows,
    {value: true, reason: 'TARGETING_MATCH', variant: 'on', decidedBy: 'Tools'}
  ],
  [
    'a feature a rule disables for the context', 'Boolean', 'Tools', true, mac,
    {value: false, reason: 'TARGETING_MATCH', variant: 'off', decidedBy: 'Tools'}
  ],
  [
    'a child of a feature that is off', 'Boolean', 'Tools/Ruler', true, mac,
    {value: false, reason: 'DISABLED', variant: 'off', decidedBy: 'Tools'}
  ],
  [
    'an Enable rule for the licensing', 'Boolean', 'Share', false, windows,
    {value: true, reason: 'TARGETING_MATCH', variant: 'on', decidedBy: 'Share'}
  ],
  [
    'a feature off by default', 'Boolean', 'Reports', true, windows,
    {value: false, reason: 'TARGETING_MATCH', variant: 'off', decidedBy: 'Reports'}
  ],
  [
    'a typo of a declared path', 'Boolean', 'Tools/Rular', true, windows,
    {value: true, reason: 'ERROR', errorCode: 'FLAG_NOT_FOUND', decidedBy: 'Tools/Rular'}
  ],
  [
    'an undeclared path under a parent that is off', 'Boolean', 'Reports/Export', true, windows,
    {value: true, reason: 'ERROR', errorCode: 'FLAG_NOT_FOUND', decidedBy: 'Reports'}
  ],
  [
    'a path that differs in letter case', 'Boolean', 'tools', false, windows,
    {value: false, reason: 'ERROR', errorCode: 'FLAG_NOT_FOUND', decidedBy: 'tools'}
  ],
  [
    'the first of a repeated property', 'String', 'Tools#unit', 'in', windows,
    {value: 'mm', reason: 'TARGETING_MATCH', decidedBy: 'Tools'}
  ],
  [
    'an empty property value', 'String', 'Tools#blank', 'x', windows,
    {value: '', reason: 'TARGETING_MATCH', decidedBy: 'Tools'}
  ],
  [
    'a property name holding the separator', 'String', 'Tools#hash#name', 'x', windows,
    {value: 'kept', reason: 'TARGETING_MATCH', decidedBy: 'Tools'}
  ],
  [
    'a property of a feature that is off', 'String', 'Tools#unit', 'in', mac,
    {value: 'in', reason: 'DISABLED', decidedBy: 'Tools'}
  ],
  [
    'a property the feature does not have', 'String', 'Tools#colour', 'red', windows,
    {value: 'red', reason: 'ERROR', errorCode: 'FLAG_NOT_FOUND', decidedBy: 'Tools'}
  ],
  [
    'a property of an undeclared feature', 'String', 'Tool#unit', 'in', windows,
    {value: 'in', reason: 'ERROR', errorCode: 'FLAG_NOT_FOUND', decidedBy: 'Tool'}
  ],
  [
    'a string flag that names no property', 'String', 'Tools', 'x', windows,
    {value: 'x', reason: 'ERROR', errorCode: 'TYPE_MISMATCH'}
  ],
  [
    'a number', 'Number', 'Tools#zoom', 1, windows,
    {value: 1.5, reason: 'TARGETING_MATCH', decidedBy: 'Tools'}
  ],
  [
    'a number with a sign and an exponent', 'Number', 'Tools#steps', 0, windows,
    {value: -2000, reason: 'TARGETING_MATCH', decidedBy: 'Tools'}
  ],
  [
    'a number followed by letters', 'Number', 'Tools#oddZoom', 1, windows,
    {value: 1, reason: 'ERROR', errorCode: 'TYPE_MISMATCH', decidedBy: 'Tools'}
  ],
  [
    'an empty text as a number', 'Number', 'Tools#blank', 7, windows,
    {value: 7, reason: 'ERROR', errorCode: 'TYPE_MISMATCH', decidedBy: 'Tools'}
  ],
  [
    'an object', 'Object', 'Tools#layout', {}, windows,
    {value: {columns: 2}, reason: 'TARGETING_MATCH', decidedBy: 'Tools'}
  ],
  [
    'a number as an object', 'Object', 'Tools#zoom', {}, windows,
    {value: {}, reason: 'ERROR', errorCode: 'TYPE_MISMATCH', decidedBy: 'Tools'}
  ],
  [
    'a context value that is no string', 'Boolean', 'Tools', false, {platform: 64},
    {value: false, reason: 'ERROR', errorCode: 'INVALID_CONTEXT'}
  ],
];

// What an SDK's details hold of what the table expects.
function picked(details) {
  const result = {value: details.value, reason: details.reason};
  if (details.variant !== undefined) result.variant = details.variant;
  if (details.errorCode !== undefined) result.errorCode = details.errorCode;
  if (details.flagMetadata.decidedBy !== undefined)
    result.decidedBy = details.flagMetadata.decidedBy;
  return result;
}

module.exports = {
  document,
  cases,
  picked,
  windows,
  mac
};
