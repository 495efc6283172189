//! Helpers shared by the macros: attribute lookup, `Self` rewriting, the runtime crate's path,
//! and lifetime and visibility helpers.

mod crate_path;
mod generics;
mod receiver;

pub(crate) use self::crate_path::CratePath;
pub(crate) use self::generics::{
    determine_lifetime_name, determine_visibility, insert_lifetime, insert_lifetime_and_bound,
    item_type, type_and_const_params,
};
pub(crate) use self::receiver::{receiver_ident, ReplaceReceiver};

use proc_macro2::{Span, TokenStream};
use quote::quote;
use syn::ext::IdentExt;
use syn::parse::ParseBuffer;
use syn::punctuated::Punctuated;
use syn::{Attribute, Error, Ident, Meta, Path, Result, Token, WhereClause};

/// Lookup of an attribute by its name, a path that is exactly one identifier, plain or raw.
pub(crate) trait SliceExt {
    /// The index of the only bare attribute named `ident`; an error for a second one or another form.
    fn position_exact(&self, ident: &str) -> Result<Option<usize>>;
    /// The first attribute named `ident`, in whatever form.
    fn find(&self, ident: &str) -> Option<&Attribute>;
}

impl SliceExt for [Attribute] {
    fn position_exact(&self, ident: &str) -> Result<Option<usize>> {
        let mut position = None;
        for (index, attr) in self.iter().enumerate() {
            if !path_is(attr.path(), ident) {
                continue;
            }
            if position.is_some() {
                return Err(Error::new_spanned(
                    attr,
                    format!("duplicate #[{ident}] attribute"),
                ));
            }
            position = Some(index);
            match &attr.meta {
                Meta::Path(_) => {}
                Meta::List(list) => {
                    return Err(Error::new(
                        list.delimiter.span().open(),
                        "unexpected token in attribute",
                    ));
                }
                Meta::NameValue(name_value) => {
                    return Err(Error::new(
                        name_value.eq_token.span,
                        "unexpected token in attribute",
                    ));
                }
            }
        }
        Ok(position)
    }

    fn find(&self, ident: &str) -> Option<&Attribute> {
        self.iter().find(|attr| path_is(attr.path(), ident))
    }
}

/// Whether `path` is the single identifier `name`, written plain or raw, as the compiler reads
/// both: `#[r#pin]` is the attribute `pin`, and `r#repr` is `repr`.
pub(crate) fn path_is(path: &Path, name: &str) -> bool {
    path.get_ident().is_some_and(|ident| ident.unraw() == name)
}

/// Whether `a` and `b` are the same name, each written plain or raw.
pub(crate) fn same_name(a: &Ident, b: &Ident) -> bool {
    a.unraw() == b.unraw()
}

/// The contents of the parenthesized group that `input` starts with; consumes nothing on failure.
pub(crate) fn parenthesized<'a>(input: &ParseBuffer<'a>) -> Result<ParseBuffer<'a>> {
    let content;
    syn::parenthesized!(content in input);
    Ok(content)
}

/// A local variable or parameter of generated code, named `name`.
///
/// It has the hygiene of a macro's own local: no identifier of the user's
/// resolves to it, and it shadows none, whatever the user's fields are called.
pub(crate) fn local(name: &str) -> Ident {
    Ident::new(name, Span::mixed_site())
}

/// The span from `first` to `last` where the compiler can join them, else `first`.
pub(crate) fn joined_span(first: Span, last: Span) -> Span {
    first.join(last).unwrap_or(first)
}

/// `where_clause` printed with `predicates` appended after its own; nothing when both are empty.
pub(crate) fn extend_where_clause(
    where_clause: Option<&WhereClause>,
    predicates: &[TokenStream],
) -> TokenStream {
    let own = where_clause.map(|clause| &clause.predicates);
    if own.is_none_or(Punctuated::is_empty) && predicates.is_empty() {
        return TokenStream::new();
    }
    let where_token =
        where_clause.map_or_else(<Token![where]>::default, |clause| clause.where_token);
    let comma = own
        .filter(|own| !own.empty_or_trailing() && !predicates.is_empty())
        .map(|_| <Token![,]>::default());
    quote!(#where_token #own #comma #(#predicates),*)
}

#[cfg(test)]
mod tests {
    use syn::parse::Parser;
    use syn::Attribute;

    use super::SliceExt;

    #[test]
    fn attribute_lookup() {
        let cases = [
            ("", "Ok(None)", None),
            (
                "#[doc = \"x\"] #[pin] #[inline]",
                "Ok(Some(1))",
                Some("#[pin]"),
            ),
            ("#[kelvane::pin] #[::pin] #[Pin]", "Ok(None)", None),
            // A raw name is the plain one.
            ("#[r#pin]", "Ok(Some(0))", Some("#[r#pin]")),
            (
                "#[r#pin] #[pin]",
                "duplicate #[pin] attribute",
                Some("#[r#pin]"),
            ),
            (
                "#[pin = 1]",
                "unexpected token in attribute",
                Some("#[pin = 1]"),
            ),
            (
                "#[pin(x)] #[pin]",
                "unexpected token in attribute",
                Some("#[pin(x)]"),
            ),
            (
                "#[pin] #[pin(x)]",
                "duplicate #[pin] attribute",
                Some("#[pin]"),
            ),
        ];
        for (source, position, found) in cases {
            let attrs = Attribute::parse_outer
                .parse_str(source)
                .unwrap_or_else(|err| panic!("test attributes `{source}` do not parse: {err}"));
            let actual = match attrs.position_exact("pin") {
                Ok(index) => format!("Ok({index:?})"),
                Err(err) => err.to_string(),
            };
            assert_eq!(actual, position, "position_exact in `{source}`");
            let found_attr = attrs
                .find("pin")
                .map(|attr| quote::quote!(#attr).to_string());
            let expected = found.map(|attr| {
                attr.parse::<proc_macro2::TokenStream>()
                    .unwrap()
                    .to_string()
            });
            assert_eq!(found_attr, expected, "find in `{source}`");
        }
    }
}
