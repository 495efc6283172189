//! The items whose projection would be unsound in ways the compiler does not catch: types
//! with `unsafe` fields and `#[pin_v2]` types.
//!
//! A projection hands out `&mut` to every unpinned field in safe code, which would skip the
//! `unsafe` that an `unsafe` field asks of each access; and the language's own projection of a
//! `#[pin_v2]` type pins every field, which `project()` would contradict for the unpinned ones.

use proc_macro2::{Delimiter, Group, Ident, TokenStream, TokenTree};
use syn::{Attribute, Error, Result};

use crate::utils::SliceExt;

/// Fails on an `unsafe` field of the struct or enum `item`, read from its tokens before they
/// are parsed as an item.
pub(super) fn ensure_no_unsafe_fields(item: &TokenStream) -> Result<()> {
    let tokens: Vec<TokenTree> = item.clone().into_iter().collect();
    let keyword = tokens.iter().find_map(|token| match token {
        TokenTree::Ident(ident) if ident == "struct" || ident == "enum" => Some(ident.to_string()),
        _ => None,
    });
    let (lists, kind) = match keyword.as_deref() {
        Some("struct") => {
            let list = struct_field_list(&tokens).cloned();
            (list.into_iter().collect(), "structs")
        }
        Some("enum") => {
            let lists = tokens.last().map_or_else(Vec::new, variant_field_lists);
            (lists, "enums")
        }
        _ => return Ok(()),
    };
    match lists.iter().find_map(unsafe_marker) {
        Some(marker) => Err(Error::new(
            marker.span(),
            format!("#[kelvane] attribute may not be used on {kind} with `unsafe` fields"),
        )),
        None => Ok(()),
    }
}

/// The field list of the struct whose tokens are `tokens`: its last token when that is a
/// group in braces, else the parenthesized group before its `where` clause or closing `;`.
fn struct_field_list(tokens: &[TokenTree]) -> Option<&Group> {
    let end = match tokens.last()? {
        TokenTree::Group(group) if group.delimiter() == Delimiter::Brace => return Some(group),
        _ => tokens
            .iter()
            .position(|token| matches!(token, TokenTree::Ident(ident) if ident == "where"))
            .unwrap_or(tokens.len() - 1),
    };
    match &tokens[..end] {
        [.., TokenTree::Group(group)] if group.delimiter() == Delimiter::Parenthesis => Some(group),
        _ => None,
    }
}

/// The field lists in the enum body `body`: each group in braces or parentheses right after
/// the name that starts a variant, at the start of the body or after a comma and the
/// variant's attributes.
///
/// A group in a discriminant can be taken for a field list too; an enum with a discriminant
/// is refused anyway.
fn variant_field_lists(body: &TokenTree) -> Vec<Group> {
    /// Where a token stands in the variant it belongs to.
    #[derive(Clone, Copy)]
    enum Position {
        Start,
        AfterName,
        Elsewhere,
    }

    let TokenTree::Group(body) = body else {
        return Vec::new();
    };
    let mut lists = Vec::new();
    let mut position = Position::Start;
    for token in body.stream() {
        position = match (&token, position) {
            (TokenTree::Punct(punct), _) if punct.as_char() == ',' => Position::Start,
            // An attribute: `#` and its brackets.
            (TokenTree::Punct(punct), Position::Start) if punct.as_char() == '#' => Position::Start,
            (TokenTree::Group(group), Position::Start)
                if group.delimiter() == Delimiter::Bracket =>
            {
                Position::Start
            }
            (TokenTree::Ident(_), Position::Start) => Position::AfterName,
            (TokenTree::Group(group), Position::AfterName)
                if matches!(group.delimiter(), Delimiter::Brace | Delimiter::Parenthesis) =>
            {
                lists.push(group.clone());
                Position::Elsewhere
            }
            _ => Position::Elsewhere,
        };
    }
    lists
}

/// The first `unsafe` that marks a field of the field list `fields`.
///
/// At the top level of a field list, `unsafe` is either a field's marker, before its name, or
/// starts a type: `unsafe fn`, `unsafe extern "C" fn` or `unsafe<'a> T`.
fn unsafe_marker(fields: &Group) -> Option<Ident> {
    let tokens: Vec<TokenTree> = fields.stream().into_iter().collect();
    tokens.iter().enumerate().find_map(|(index, token)| {
        let TokenTree::Ident(ident) = token else {
            return None;
        };
        if ident != "unsafe" {
            return None;
        }
        let starts_type = match tokens.get(index + 1) {
            Some(TokenTree::Ident(next)) => next == "fn" || next == "extern",
            Some(TokenTree::Punct(next)) => next.as_char() == '<',
            _ => false,
        };
        (!starts_type).then(|| ident.clone())
    })
}

/// Fails on `#[pin_v2]` among the item's attributes, in which a `cfg_attr` has been expanded.
pub(super) fn ensure_not_pin_v2(attrs: &[Attribute]) -> Result<()> {
    match attrs.find("pin_v2") {
        Some(attr) => Err(Error::new_spanned(
            attr.path(),
            "#[kelvane] attribute may not be used on #[pin_v2] types",
        )),
        None => Ok(()),
    }
}

#[cfg(test)]
mod tests {
    use super::ensure_no_unsafe_fields;

    #[test]
    fn unsafe_fields_and_unsafe_types() {
        let in_struct = "#[kelvane] attribute may not be used on structs with `unsafe` fields";
        let in_enum = "#[kelvane] attribute may not be used on enums with `unsafe` fields";
        let cases = [
            ("struct S { unsafe x: u8 }", Err(in_struct)),
            (
                "pub struct S<T> where T: Copy { a: T, #[doc = \"b\"] pub unsafe b: u8 }",
                Err(in_struct),
            ),
            (
                "struct S { unsafe r#fn: u8, unsafe auto: u8 }",
                Err(in_struct),
            ),
            // Tuple fields cannot be `unsafe` today; if they can one day, they are refused too.
            ("struct S(pub unsafe u8);", Err(in_struct)),
            ("struct S<T>(unsafe T) where T: Fn(u8);", Err(in_struct)),
            ("enum E { A, B { a: u8, unsafe b: u8 } }", Err(in_enum)),
            (
                "enum E<T> where T: Copy { #[doc = \"A\"] #[cfg(all())] A(unsafe T), }",
                Err(in_enum),
            ),
            // `unsafe` that starts a type, or stands outside the field lists.
            (
                "struct S { a: unsafe fn(), b: unsafe extern \"C\" fn(), c: unsafe<'a> &'a u8, \
                 d: Vec<u8, unsafe fn()>, e: [u8; unsafe { 1 }], r#unsafe: u8 }",
                Ok(()),
            ),
            ("struct S(unsafe fn(), HashMap<u8, unsafe fn()>);", Ok(())),
            (
                "struct S<T: Fn(u8), const N: usize = { unsafe impl X for Y {} 1 }>(T) \
                 where T: Fn(unsafe fn());",
                Ok(()),
            ),
            ("struct S<T> where T: Fn(u8);", Ok(())),
            (
                "enum E { A(unsafe fn()), B { b: unsafe fn() }, C, D = f(unsafe { g() }) }",
                Ok(()),
            ),
        ];
        for (source, expected) in cases {
            let tokens = source.parse().expect("test tokens lex");
            let actual = ensure_no_unsafe_fields(&tokens).map_err(|err| err.to_string());
            assert_eq!(actual, expected.map_err(str::to_owned), "for `{source}`");
        }
    }
}
