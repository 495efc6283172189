//! The derive's output: the template call with the parts every shape shares, and the lint allowances.

use super::context::Context;
use super::drop::{drop_guard, drop_items};
use super::fields::{bracketed, surround};
use super::methods::{stand_ins, Method};
use super::unpin::unpin_items;
use crate::syntax::{
    Attribute, Delimiter, Generics, Group, Ident, Literal, MetaKind, Span, ToTokens, TokenStream,
    TokenTree,
};

/// The template call for the item, `#krate::__private::$template! { .. }`: the parts that
/// every shape shares, then `shape`, then the stand-ins of the methods in `left_out` and the
/// items that the anonymous block takes as they are.
///
/// The parts of the call come in order; the runtime crate's templates document its syntax.
pub(super) fn template_call(
    cx: &Context<'_>,
    template: &str,
    shape: TokenStream,
    left_out: &[Method],
) -> TokenStream {
    let krate = &cx.krate;
    let template = Ident::new(template, Span::call_site());
    let projection = &cx.projection;
    let generics = cx.item.generics;
    let name = cx.item.name;
    let lifetime = &projection.lifetime;
    let vis = &projection.visibility;
    let before = bracketed(warnings_block(cx));
    let lints = item_lints(cx);
    let impl_generics = bracketed(generics.impl_generics());
    let ty_generics = bracketed(generics.ty_generics());
    let where_clause = bracketed(generics.where_tokens());
    let mut call = quote! {
        #before #lints #name #lifetime #vis
        #impl_generics #ty_generics #where_clause
    };
    // The parts are moved into the group: interpolating them would copy every token.
    let mut items = unpin_items(cx);
    items.append_owned(drop_items(cx));
    call.append_owned(shape);
    call.append_owned(stand_ins(cx, left_out));
    call.append_owned(bracketed(items));
    call.append_owned(drop_guard(cx));
    let call = surround(Delimiter::Brace, call);
    quote!(#krate::__private::#template! #call)
}

/// `[<generics>] [<arguments>] [where clause]` of a projection type with `generics` and
/// `where_clause`, as the call gives them.
pub(super) fn type_generics(generics: &Generics, where_clause: TokenStream) -> TokenStream {
    let mut parts = bracketed(generics.to_token_stream());
    parts.append_owned(bracketed(generics.ty_generics()));
    parts.append_owned(bracketed(where_clause));
    parts
}

/// The block that warns at the unpinned `PhantomPinned` fields, or nothing.
///
/// The block declares no name of its own, so that the user's tokens inside it resolve exactly
/// as they do on the item; it scopes the lint levels: the item's, then the allowances of what
/// it holds, an import of the runtime crate's path and `let _ = ..` of it. They are clippy's,
/// under `cfg_attr(clippy, ...)`: rustc checks every lint name of an attribute, and a clippy
/// name it has not registered costs it a search through its lints. `deprecated` stays at the
/// user's level, since the warnings are deprecations.
fn warnings_block(cx: &Context<'_>) -> TokenStream {
    if cx.warnings.is_empty() {
        return TokenStream::new();
    }
    let item_lints = lint_levels(cx.item.attributes);
    let warnings = Group::new(Delimiter::Brace, cx.warnings.clone());
    quote! {
        #item_lints
        #[cfg_attr(clippy, allow(clippy::absolute_paths, clippy::let_underscore_untyped))]
        const _: () = #warnings;
    }
}

/// `[lint levels]` of the item, for the generated items that stand for it.
pub(super) fn item_lints(cx: &Context<'_>) -> TokenStream {
    bracketed(lint_levels(cx.item.attributes))
}

/// `[hidden]` for a projection type that the user did not name, whose template then writes
/// `#[doc(hidden)]` on it; `[]` for a named one.
pub(super) fn hidden_unless(named: bool) -> TokenStream {
    let mut hidden = TokenStream::new();
    if !named {
        hidden.push(TokenTree::Ident(Ident::new("hidden", Span::call_site())));
    }
    bracketed(hidden)
}

/// `#[doc = text]`, for a generated impl that the rendered page of the user's type shows.
pub(super) fn doc_attribute(text: &str) -> TokenStream {
    let text = Literal::string(text);
    quote!(#[doc = #text])
}

/// The lint attributes among `attrs`, for the generated items or variants that stand for the
/// ones they are on.
///
/// The lints that a user allows or sets on an item or variant may fire
/// on the tokens that the generated code repeats from it. Two levels change:
/// `expect` becomes `allow`, which the generated code cannot leave
/// unfulfilled, and `forbid` becomes `deny`, which the allowances of the
/// generated code after it may lift.
pub(super) fn lint_levels(attrs: &[Attribute]) -> TokenStream {
    levels_among(attrs, &LINT_LEVELS)
}

/// The lint allowances among the attributes `attrs` of a field, for the fields of the projection
/// types that repeat its name and type: `allow`, and `expect` as `allow`.
///
/// A field's `warn`, `deny` or `forbid` is not repeated: on a field of a projection type it
/// would override the allowances of the type, such as `dead_code` for a field never read.
pub(super) fn lint_allowances(attrs: &[Attribute]) -> TokenStream {
    levels_among(attrs, &LINT_LEVELS[..2])
}

/// The attributes among `attrs` whose name is the first of a pair in `levels`, each renamed to
/// the second.
fn levels_among(attrs: &[Attribute], levels: &[(&str, &str)]) -> TokenStream {
    let mut tokens = TokenStream::new();
    for attr in attrs {
        if !matches!(attr.meta.kind, MetaKind::List(_)) {
            continue;
        }
        for (name, level) in levels {
            if attr.is(name) {
                tokens.append_owned(attr.renamed(level));
                break;
            }
        }
    }
    tokens
}

/// Each lint level attribute and the level that the generated code takes from it, the
/// allowances first.
const LINT_LEVELS: [(&str, &str); 5] = [
    ("allow", "allow"),
    ("expect", "allow"),
    ("warn", "warn"),
    ("deny", "deny"),
    ("forbid", "deny"),
];

#[cfg(test)]
mod tests {
    use super::{lint_allowances, lint_levels};
    use crate::syntax::{Attribute, Cursor, Span, TokenStream, TokenTree};

    #[test]
    fn lint_levels_of_the_generated_items() {
        let cases = [
            ("", ""),
            ("#[doc = \"x\"] #[repr(C)] #[derive(Debug)] #[pin]", ""),
            (
                "#[allow(a, clippy::b)] #[warn(c)] #[deny(d)]",
                "#[allow(a, clippy::b)] #[warn(c)] #[deny(d)]",
            ),
            (
                "#[expect(a, reason = \"r\")] #[forbid(b)]",
                "#[allow(a, reason = \"r\")] #[deny(b)]",
            ),
            ("#[r#allow(a)] #[r#forbid(b)]", "#[allow(a)] #[deny(b)]"),
            // Forms the compiler rejects on the item are not repeated.
            ("#[allow] #[deny = \"a\"] #[lint::allow(a)]", ""),
        ];
        for (source, expected) in cases {
            let tokens: Vec<TokenTree> =
                source.parse::<TokenStream>().unwrap().into_iter().collect();
            let attrs = Attribute::read_outer(&mut Cursor::new(&tokens, Span::call_site()));
            let expected: TokenStream = expected.parse().unwrap();
            assert_eq!(
                lint_levels(&attrs).to_string(),
                expected.to_string(),
                "for `{source}`"
            );
        }
    }

    #[test]
    fn lint_allowances_of_the_projected_fields() {
        // A field's stricter levels would override the projection types' allowances.
        let source = "#[warn(a)] #[allow(b)] #[deny(c)] #[r#expect(d)] #[forbid(e)] #[pin]";
        let tokens: Vec<TokenTree> = source.parse::<TokenStream>().unwrap().into_iter().collect();
        let attrs = Attribute::read_outer(&mut Cursor::new(&tokens, Span::call_site()));
        let expected: TokenStream = "#[allow(b)] #[allow(d)]".parse().unwrap();
        assert_eq!(lint_allowances(&attrs).to_string(), expected.to_string());
    }
}
