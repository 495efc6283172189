//! The receiver that a format string captures by name, `"{self:?}"`, passed as an argument.
//!
//! A format string names its captures inside a literal, where no rewriting of tokens reaches
//! them, and a capture resolves with the literal's hygiene, which the user's other captures
//! need as well. So the capture becomes a named argument, `"{__self:?}", __self = self`, whose
//! value the rewrite of `self` then takes care of. Only the standard macros that format in
//! every edition are read so; `panic!("{self}")` and `assert!(c, "{self}")` do not in 2015 and
//! 2018, where one literal is a message as it stands.

use super::receiver::argument_length;
use crate::syntax::{ident_eq, is_punct, punct, Ident, Literal, Spacing, TokenStream, TokenTree};

/// The standard macros that always format, each with the number of arguments before its
/// format string.
const FORMAT_MACROS: &[(&str, usize)] = &[
    ("format", 0),
    ("format_args", 0),
    ("print", 0),
    ("println", 0),
    ("eprint", 0),
    ("eprintln", 0),
    ("write", 1),
    ("writeln", 1),
    ("assert_eq", 2),
    ("assert_ne", 2),
    ("debug_assert_eq", 2),
    ("debug_assert_ne", 2),
];

/// The name of the argument that takes the place of a captured `self`.
const ARGUMENT: &str = "__self";

/// The tokens `tokens` of a call of the macro `name`, with a capture of `self` in its format
/// string passed as the named argument `__self = self`; other tokens as they are.
pub(crate) fn receiver_passed(name: &TokenTree, tokens: &TokenStream) -> TokenStream {
    let mut tokens: Vec<TokenTree> = tokens.clone().into_iter().collect();
    let renamed = format_string(name, &tokens)
        .and_then(|(at, literal)| Some((at, receiver_renamed(literal)?)));
    if let Some((at, literal)) = renamed {
        let span = literal.span();
        tokens[at] = TokenTree::Literal(literal);
        if !is_punct(tokens.last(), ',') {
            tokens.push(TokenTree::Punct(punct(',', Spacing::Alone, span)));
        }
        tokens.extend([
            TokenTree::Ident(Ident::new(ARGUMENT, span)),
            TokenTree::Punct(punct('=', Spacing::Alone, span)),
            TokenTree::Ident(Ident::new("self", span)),
        ]);
    }
    tokens.into_iter().collect()
}

/// The format string among `tokens`, the arguments of a call of `name`, and its index: the
/// last argument or one before a comma, after as many top-level commas as the macro has
/// arguments before it.
fn format_string<'a>(name: &TokenTree, tokens: &'a [TokenTree]) -> Option<(usize, &'a Literal)> {
    let TokenTree::Ident(name) = name else {
        return None;
    };
    let &(_, before) = FORMAT_MACROS
        .iter()
        .find(|(macro_name, _)| ident_eq(name, macro_name))?;
    let mut at = 0;
    for _ in 0..before {
        at += argument_length(&tokens[at..]);
        if !is_punct(tokens.get(at), ',') {
            return None;
        }
        at += 1;
    }
    match (tokens.get(at), tokens.get(at + 1)) {
        (Some(TokenTree::Literal(literal)), next) if next.is_none() || is_punct(next, ',') => {
            Some((at, literal))
        }
        _ => None,
    }
}

/// The string literal `literal` with each `{self}` or `{self:..}` that it captures as
/// `{__self..}`, if it has any; `{{self}}` is text.
fn receiver_renamed(literal: &Literal) -> Option<Literal> {
    let text = literal.to_string();
    if !(text.starts_with('"') || text.starts_with("r\"") || text.starts_with("r#")) {
        return None;
    }
    let mut out = String::with_capacity(text.len() + 2);
    let mut rest = text.as_str();
    let mut renamed = false;
    while let Some(first) = rest.chars().next() {
        if rest.starts_with("{{") || rest.starts_with("}}") {
            out.push_str(&rest[..2]);
            rest = &rest[2..];
        } else if let Some(after) = rest.strip_prefix("{self") {
            if after.starts_with('}') || after.starts_with(':') {
                out.push('{');
                out.push_str(ARGUMENT);
                renamed = true;
            } else {
                out.push_str("{self");
            }
            rest = after;
        } else {
            out.push(first);
            rest = &rest[first.len_utf8()..];
        }
    }
    if !renamed {
        return None;
    }
    let mut renamed: Literal = out.parse().ok()?;
    renamed.set_span(literal.span());
    Some(renamed)
}
