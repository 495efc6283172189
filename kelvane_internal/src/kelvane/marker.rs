//! The `#[pin]` marker of a pinned field: the path the front end writes it with, how the
//! derive tells it, and its removal once the derive has read it.
//!
//! The front end writes each field's and variant's `#[pin]` as `#[P::__private::pin]`, `P`
//! being the runtime crate's path that also attaches the derive, with the same tokens and
//! spans: when `P` does not resolve, the compiler reports that one path once, where a `pin`
//! helper of a derive that never ran would fail once per field. The hidden attribute
//! `P::__private::pin` on the item, which runs after the derive, removes the markers again.
//! A front end that generates in its own call removes the `#[pin]`s itself.

use crate::syntax::{
    body_position, Attribute, Body, Cursor, Delimiter, Error, Group, MetaKind, Result, Span,
    ToTokens, TokenStream, TokenTree,
};
use crate::utils::{same_path, CratePath};

/// The marker of pinned fields in an item whose runtime crate's path is `krate`.
pub(crate) struct PinMarker<'a> {
    krate: &'a CratePath,
    /// `krate::__private::pin`, the path the front end writes.
    written: Vec<TokenTree>,
}

impl<'a> PinMarker<'a> {
    pub(crate) fn new(krate: &'a CratePath) -> Self {
        let written = path(krate, Span::call_site()).into_trees();
        Self { krate, written }
    }

    /// Whether `attr` is the marker: `pin`, plain or raw, as written by the user or by a
    /// `cfg_attr`, or the path the front end writes for it.
    ///
    /// A path that only ends in `pin` is another attribute, whatever crate it names.
    pub(super) fn is_pin(&self, attr: &Attribute) -> bool {
        attr.is("pin") || self.is_written(attr)
    }

    /// Whether the path of `attr` is the one the front end writes for the marker.
    fn is_written(&self, attr: &Attribute) -> bool {
        same_path(&attr.meta.path, &self.written)
    }

    /// The first marker among `attrs`, in whatever form.
    pub(super) fn find<'b>(&self, attrs: &'b [Attribute]) -> Option<&'b Attribute> {
        attrs.iter().find(|attr| self.is_pin(attr))
    }

    /// The index of the only marker among `attrs`, which must be bare: an error for a second
    /// one or another form.
    pub(crate) fn position(&self, attrs: &[Attribute]) -> Result<Option<usize>> {
        let mut position = None;
        for (index, attr) in attrs.iter().enumerate() {
            if !self.is_pin(attr) {
                continue;
            }
            if position.is_some() {
                return Err(Error::new_spanned(attr, "duplicate #[pin] attribute"));
            }
            position = Some(index);
            match &attr.meta.kind {
                MetaKind::Path => {}
                MetaKind::List(group) => {
                    return Err(Error::new(
                        group.span_open(),
                        "unexpected token in attribute",
                    ));
                }
                MetaKind::NameValue(eq, _) => {
                    return Err(Error::new(eq.span(), "unexpected token in attribute"));
                }
            }
        }
        Ok(position)
    }

    /// The struct or enum `item` with each `pin` attribute of its fields and variants written
    /// with the marker's path; the rest of each attribute keeps its tokens.
    pub(super) fn write(&self, item: &[TokenTree]) -> TokenStream {
        map_member_attrs(item, body_position(item), &mut |attr| {
            let pin = match &attr.meta.path[..] {
                [pin] if attr.is("pin") => pin.span(),
                _ => return None,
            };
            Some(attr.with_path(path(self.krate, pin)))
        })
    }

    /// The struct or enum `item` without the markers that the front end wrote on its fields
    /// and variants.
    pub(super) fn remove(&self, item: &[TokenTree]) -> TokenStream {
        map_member_attrs(item, body_position(item), &mut |attr| {
            self.is_written(attr).then(TokenStream::new)
        })
    }

    /// The struct or enum `item`, whose fields or variants stand at `body`, without the markers
    /// of its fields and variants in any form, as the front end and the derive together leave it.
    pub(super) fn remove_all(&self, item: &[TokenTree], body: Option<Body>) -> TokenStream {
        map_member_attrs(item, body, &mut |attr| {
            self.is_pin(attr).then(TokenStream::new)
        })
    }
}

/// `krate::__private::pin`, the crate's path as every generated path into it writes it, the
/// rest at `span`.
fn path(krate: &CratePath, span: Span) -> TokenStream {
    quote_spanned!(span=> #krate::__private::pin)
}

/// The struct or enum `item`, whose fields or variants stand at `body`, with `map` applied to
/// the attributes of its fields and variants: an attribute for which `map` gives tokens is
/// written as those, the others as they are.
fn map_member_attrs(
    item: &[TokenTree],
    body: Option<Body>,
    map: &mut dyn FnMut(&Attribute) -> Option<TokenStream>,
) -> TokenStream {
    let Some(Body { from_end, variants }) = body else {
        return TokenStream::from(item);
    };
    let index = item.len() - from_end;
    let TokenTree::Group(group) = &item[index] else {
        panic!("internal error: the body of an item is not a group");
    };
    let mut tokens = TokenStream::from(&item[..index]);
    map_group(group, variants, map)
        .as_ref()
        .unwrap_or(group)
        .to_tokens(&mut tokens);
    item[index + 1..].to_tokens(&mut tokens);
    tokens
}

/// `group` with `map` applied to the attributes at its top level and, for an enum's
/// `variants`, at the top level of each group in it; `None` when `map` changed nothing, so
/// that the group keeps the spans of its delimiters.
///
/// At the top level of a list of fields or variants, `#` starts an attribute of a field or
/// variant: types and names hold none, and an expression holds one only in a group.
fn map_group(
    group: &Group,
    variants: bool,
    map: &mut dyn FnMut(&Attribute) -> Option<TokenStream>,
) -> Option<Group> {
    let trees = group.trees();
    let mut cursor = Cursor::new(trees, group.span_close());
    let mut tokens = TokenStream::new();
    let mut changed = false;
    while !cursor.is_empty() {
        for attr in Attribute::read_outer(&mut cursor) {
            match map(&attr) {
                Some(mapped) => {
                    changed = true;
                    mapped.to_tokens(&mut tokens);
                }
                None => attr.to_tokens(&mut tokens),
            }
        }
        match cursor.next() {
            Some(TokenTree::Group(fields))
                if variants
                    && matches!(
                        fields.delimiter(),
                        Delimiter::Brace | Delimiter::Parenthesis
                    ) =>
            {
                match map_group(fields, false, map) {
                    Some(fields) => {
                        changed = true;
                        fields.to_tokens(&mut tokens);
                    }
                    None => fields.to_tokens(&mut tokens),
                }
            }
            Some(token) => token.to_tokens(&mut tokens),
            None => {}
        }
    }
    changed.then(|| {
        let mut mapped = Group::new(group.delimiter(), tokens);
        mapped.set_span(group.span());
        mapped
    })
}

#[cfg(test)]
mod tests {
    use super::PinMarker;
    use crate::syntax::{spaced, Attribute, Cursor, Span, TokenStream, TokenTree};
    use crate::utils::CratePath;

    fn trees(source: &str) -> Vec<TokenTree> {
        source
            .parse::<TokenStream>()
            .unwrap_or_else(|err| panic!("test tokens `{source}` do not lex: {err}"))
            .into_iter()
            .collect()
    }

    /// The runtime crate's path `crate = path` gives, or the default for an empty `path`.
    fn krate(path: &str) -> CratePath {
        let mut krate = CratePath::default();
        if !path.is_empty() {
            let argument = trees(&format!("crate = {path}"));
            krate
                .parse_argument(&mut Cursor::new(&argument, Span::call_site()))
                .unwrap_or_else(|err| panic!("`{path}` is no crate path: {err}"));
        }
        krate
    }

    #[test]
    fn which_attribute_pins() {
        let cases = [
            ("", "", "Ok(None)", None),
            (
                "#[doc = \"x\"] #[pin] #[inline]",
                "",
                "Ok(Some(1))",
                Some("#[pin]"),
            ),
            // A raw name is the plain one.
            ("#[r#pin]", "", "Ok(Some(0))", Some("#[r#pin]")),
            // The front end's path, under the item's crate path only.
            (
                "#[::kelvane::__private::pin]",
                "",
                "Ok(Some(0))",
                Some("#[::kelvane::__private::pin]"),
            ),
            (
                "#[kv::r#__private::pin]",
                "r#kv",
                "Ok(Some(0))",
                Some("#[kv::r#__private::pin]"),
            ),
            (
                "#[kelvane::__private::pin] #[kv::__private::pin] #[::kv::__private::pin]",
                "",
                "Ok(None)",
                None,
            ),
            (
                "#[::kelvane::__private::pin] #[kelvane::pin] #[__private::pin] #[pin::x] #[Pin]",
                "kv",
                "Ok(None)",
                None,
            ),
            // Every form counts towards a duplicate, and must be bare.
            (
                "#[r#pin] #[pin]",
                "",
                "duplicate #[pin] attribute",
                Some("#[r#pin]"),
            ),
            (
                "#[::a::__private::pin] #[pin]",
                "::a",
                "duplicate #[pin] attribute",
                Some("#[::a::__private::pin]"),
            ),
            (
                "#[pin = 1]",
                "",
                "unexpected token in attribute",
                Some("#[pin = 1]"),
            ),
            (
                "#[::kelvane::__private::pin(x)] #[pin]",
                "",
                "unexpected token in attribute",
                Some("#[::kelvane::__private::pin(x)]"),
            ),
            (
                "#[pin] #[pin(x)]",
                "",
                "duplicate #[pin] attribute",
                Some("#[pin]"),
            ),
        ];
        for (source, path, position, found) in cases {
            let tokens = trees(source);
            let attrs = Attribute::read_outer(&mut Cursor::new(&tokens, Span::call_site()));
            let krate = krate(path);
            let marker = PinMarker::new(&krate);
            let actual = match marker.position(&attrs) {
                Ok(index) => format!("Ok({index:?})"),
                Err(err) => err.to_string(),
            };
            assert_eq!(actual, position, "position in `{source}` under `{path}`");
            let found_attr = marker.find(&attrs).map(|attr| {
                let tokens = crate::syntax::ToTokens::to_token_stream(attr);
                spaced(tokens)
            });
            let expected = found.map(|attr| spaced(trees(attr).into_iter().collect()));
            assert_eq!(found_attr, expected, "find in `{source}` under `{path}`");
        }
    }

    #[test]
    fn markers_written_and_removed() {
        // `$m` stands for the marker path under the crate path of the case.
        let cases = [
            (
                "",
                "struct S { #[pin] a: u8, b: u16 }",
                "struct S { #[$m] a: u8, b: u16 }",
                "struct S { a: u8, b: u16 }",
            ),
            // Each form keeps the rest of its tokens, for the derive to report.
            (
                "kv",
                "pub(crate) struct S<T>(#[r#pin] T, #[doc = \"x\"] #[pin(x)] u8) where T: Fn(u8);",
                "pub(crate) struct S<T>(#[$m] T, #[doc = \"x\"] #[$m(x)] u8) where T: Fn(u8);",
                "pub(crate) struct S<T>(T, #[doc = \"x\"] u8) where T: Fn(u8);",
            ),
            // Groups in the generics and the where clause hold no fields.
            (
                "\"::a::b\"",
                "struct S<T, const N: usize = { 1 }> where T: Tr<{ N }>, T: Fn(u8) { #[pin = 1] f: T }",
                "struct S<T, const N: usize = { 1 }> where T: Tr<{ N }>, T: Fn(u8) { #[$m = 1] f: T }",
                "struct S<T, const N: usize = { 1 }> where T: Tr<{ N }>, T: Fn(u8) { f: T }",
            ),
            // Variants and their fields; nothing inside a type or an expression.
            (
                "",
                "enum E<T> where T: Fn() { #[pin] A(#[pin] [u8; { #[pin] struct X; 1 }]), B { #[cfg(all())] #[pin] b: T }, C = (1) }",
                "enum E<T> where T: Fn() { #[$m] A(#[$m] [u8; { #[pin] struct X; 1 }]), B { #[cfg(all())] #[$m] b: T }, C = (1) }",
                "enum E<T> where T: Fn() { A([u8; { #[pin] struct X; 1 }]), B { #[cfg(all())] b: T }, C = (1) }",
            ),
            // Other paths are left to the compiler; the front end's own are removed, as written.
            (
                "",
                "struct S { #[cfg_attr(all(), pin)] #[kelvane::pin] #[pin::x] a: u8, #[::kelvane::__private::pin] #[kelvane::__private::pin] b: u8 }",
                "struct S { #[cfg_attr(all(), pin)] #[kelvane::pin] #[pin::x] a: u8, #[::kelvane::__private::pin] #[kelvane::__private::pin] b: u8 }",
                "struct S { #[cfg_attr(all(), pin)] #[kelvane::pin] #[pin::x] a: u8, #[kelvane::__private::pin] b: u8 }",
            ),
            ("", "struct S;", "struct S;", "struct S;"),
            ("", "struct S<T> where T: Copy;", "struct S<T> where T: Copy;", "struct S<T> where T: Copy;"),
        ];
        for (path, source, written, removed) in cases {
            let krate = krate(path);
            let marker = PinMarker::new(&krate);
            let marker_path = super::path(&krate, Span::call_site()).to_string();
            let expected = |text: &str| {
                let text = text.replace("$m", &marker_path);
                spaced(trees(&text).into_iter().collect())
            };
            let output = marker.write(&trees(source));
            assert_eq!(
                spaced(output.clone()),
                expected(written),
                "written for `{source}`"
            );
            let output: Vec<TokenTree> = output.into_iter().collect();
            assert_eq!(
                spaced(marker.remove(&output)),
                expected(removed),
                "removed for `{source}`"
            );
        }
    }
}
