//! The derive's output: the template call with the parts every shape shares, and the lint allowances.

use super::super::args::DropMode;
use super::context::{Context, TypeKind};
use super::drop::make_drop_impl;
use super::fields::{bracketed, surround};
use super::methods::{stand_in, Method};
use super::unpin::make_unpin_impl;
use crate::syntax::{
    Attribute, Delimiter, Generics, Group, Ident, Literal, MetaKind, Span, ToTokens, TokenStream,
};

/// The template call for the item, `#krate::__private::$template! { .. }`: the parts that
/// every shape shares, then `shape`, then the stand-ins of the methods in `left_out` and the
/// items that the anonymous block takes as they are, `items` first.
///
/// The parts of the call come in order; the runtime crate's templates document its syntax.
pub(super) fn template_call(
    cx: &Context<'_>,
    template: &str,
    shape: TokenStream,
    left_out: &[Method],
    mut items: TokenStream,
) -> TokenStream {
    let krate = &cx.krate;
    let template = Ident::new(template, Span::call_site());
    let projection = &cx.projection;
    let generics = cx.item.generics;
    let name = cx.item.name;
    let lifetime = &projection.lifetime;
    let vis = &projection.visibility;
    let [before, frame] = [warnings_block(cx), block_attributes(cx)].map(bracketed);
    let [impl_generics, ty_generics, where_clause] = [
        generics.impl_generics(),
        generics.ty_generics(),
        generics.where_tokens(),
    ]
    .map(bracketed);
    // The parts are moved into the group: interpolating them would copy every token.
    // With `PinnedDrop`, the routine's `drop` is one too.
    let drop = matches!(cx.drop_mode, DropMode::Routine(_)).then_some(Method::Drop);
    let stand_ins = left_out
        .iter()
        .copied()
        .chain(drop)
        .map(|method| stand_in(cx, method))
        .collect();
    items.extend([make_unpin_impl(cx), make_drop_impl(cx)]);
    let mut call = quote! {
        #before #frame #lifetime #vis
        #name #impl_generics #ty_generics #where_clause
    };
    call.extend([shape, bracketed(stand_ins), bracketed(items)]);
    let call = surround(Delimiter::Brace, call);
    quote!(#krate::__private::#template! #call)
}

/// `[<generics>] [<arguments>] [where clause]` of a projection type with `generics` and
/// `where_clause`, as the call gives them.
pub(super) fn type_generics(generics: &Generics, where_clause: TokenStream) -> TokenStream {
    let parts = [
        generics.to_token_stream(),
        generics.ty_generics(),
        where_clause,
    ];
    parts.into_iter().map(bracketed).collect()
}

/// The block that warns at the unpinned `PhantomPinned` fields, or nothing.
///
/// The block declares no name of its own, so that the user's tokens inside it resolve exactly
/// as they do on the item; it scopes the lint levels: the item's, then the allowances.
fn warnings_block(cx: &Context<'_>) -> TokenStream {
    if cx.warnings.is_empty() {
        return TokenStream::new();
    }
    let global_clippy = global_clippy_lints();
    let item_lints = lint_levels(cx.item.attributes);
    // Apart from the impls, which allow `deprecated`.
    let warnings = Group::new(Delimiter::Brace, cx.warnings.clone());
    quote! {
        #item_lints
        #[allow(explicit_outlives_requirements, single_use_lifetimes, unreachable_pub)]
        #[cfg_attr(clippy, allow(#global_clippy clippy::let_underscore_untyped))]
        const _: () = #warnings;
    }
}

/// The attributes of the anonymous block with the impls: the item's lint levels, then the
/// allowances the impls need.
fn block_attributes(cx: &Context<'_>) -> TokenStream {
    let global_clippy = global_clippy_lints();
    let item_lints = lint_levels(cx.item.attributes);
    quote! {
        #item_lints
        #[allow(
            deprecated,
            unused_qualifications,
            explicit_outlives_requirements,
            single_use_lifetimes,
            unreachable_pub
        )]
        #[cfg_attr(clippy, allow(
            #global_clippy
            clippy::elidable_lifetime_names,
            clippy::missing_const_for_fn,
            clippy::needless_lifetimes,
            clippy::semicolon_if_nothing_returned,
            clippy::use_self,
            clippy::used_underscore_binding
        ))]
    }
}

/// The clippy lints allowed on all generated code outside the projection types, each followed
/// by a comma; with `explicit_outlives_requirements`, `single_use_lifetimes` and
/// `unreachable_pub`, and `deprecated` on the impls, the generated code's allowances.
///
/// They are written under `cfg_attr(clippy, ...)`: rustc checks every lint name of an
/// attribute, and a clippy name it has not registered costs it a search through its lints,
/// for lints that only clippy runs.
fn global_clippy_lints() -> TokenStream {
    quote! {
        clippy::absolute_paths,
        clippy::min_ident_chars,
        clippy::pattern_type_mismatch,
        clippy::pub_with_shorthand,
        clippy::redundant_pub_crate,
        clippy::shadow_reuse,
        clippy::single_char_lifetime_names,
        clippy::type_repetition_in_bounds,
    }
}

/// The attributes of the mutable, shared and owned projection types: the item's lint levels,
/// the types' own allowances after them, and `#[doc(hidden)]` on a type the user did not name.
///
/// Of the global list, only `deprecated` fires on these types, for a field type
/// that the item allows; the other lints that look at the user's tokens they
/// repeat stay silent on them.
pub(super) fn proj_attrs(cx: &Context<'_>) -> (TokenStream, TokenStream, TokenStream) {
    let item_lints = lint_levels(cx.item.attributes);
    let hidden_if = |named: bool| (!named).then(|| quote!(#[doc(hidden)]));
    let hidden_mut = hidden_if(cx.has_project);
    let hidden_ref = hidden_if(cx.has_project_ref);
    let hidden_own = hidden_if(cx.project_replace.ident().is_some());
    let enum_lints = (cx.type_kind == TypeKind::Enum).then(|| quote!(variant_size_differences,));
    let enum_clippy = (cx.type_kind == TypeKind::Enum).then(|| quote!(clippy::large_enum_variant,));
    (
        quote! {
            #item_lints
            #[allow(dead_code, deprecated)]
            #[cfg_attr(clippy, allow(clippy::missing_docs_in_private_items, clippy::mut_mut))]
            #hidden_mut
        },
        quote! {
            #item_lints
            #[allow(dead_code, deprecated)]
            #[cfg_attr(clippy, allow(clippy::missing_docs_in_private_items, clippy::ref_option_ref))]
            #hidden_ref
        },
        quote! {
            #item_lints
            #[allow(dead_code, deprecated, #enum_lints)]
            #[cfg_attr(clippy, allow(#enum_clippy clippy::missing_docs_in_private_items))]
            #hidden_own
        },
    )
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
        let Some((_, level)) = levels.iter().find(|(name, _)| attr.is(name)) else {
            continue;
        };
        tokens.extend([attr.renamed(level)]);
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
