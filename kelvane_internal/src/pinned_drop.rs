//! The `#[pinned_drop]` attribute: validation of an `impl PinnedDrop` block and its rewriting.

use crate::syntax::{
    flatten_none, ident_eq, is_name, is_path_type, is_punct, path_segments, split_commas,
    Attribute, Cursor, Delimiter, Error, FnArg, Generics, Group, Ident, ImplBlock, ImplItem,
    ImplItemFn, ParamKind, Punct, Receiver, Result, Signature, Spacing, Span, ToTokens,
    TokenStream, TokenTree,
};
use crate::utils::{
    names_lifetime_param, params_of_kinds, receiver_ident, CratePath, ReplaceReceiver,
};

const RECEIVER_MESSAGE: &str = "method `drop` must take an argument `self: Pin<&mut Self>`";

/// Expands `#[pinned_drop(args)]` on `input`: the rewritten impl, or the error and a placeholder impl.
pub(crate) fn attribute(args: &TokenStream, input: TokenStream) -> TokenStream {
    let tokens: Vec<TokenTree> = input.into_iter().collect();
    let item = match ImplBlock::read(&tokens) {
        Ok(item) => item,
        Err(error) => return error.into_compile_error(),
    };
    let args = parse_args(args).and_then(|krate| {
        // Only a type parameter takes the place of the path's first segment
        // here: the impl is the user's, and the output writes no arguments.
        krate.ensure_not_shadowed(&params_of_kinds(&item.generics, &[ParamKind::Type]))?;
        Ok(krate)
    });
    let (krate, validated) = match args {
        Ok(krate) => {
            let validated = validate_impl(&item, &tokens);
            (krate, validated)
        }
        Err(error) => (CratePath::default(), Err(error)),
    };
    match validated {
        Ok(()) => expand_impl(&item, &krate),
        Err(error) => {
            let mut tokens = error.into_compile_error();
            tokens.extend(placeholder_impl(&item, &krate));
            tokens
        }
    }
}

/// The runtime crate's path from the arguments, which are nothing or `crate = path`.
fn parse_args(args: &TokenStream) -> Result<CratePath> {
    let tokens = flatten_none(args.clone());
    let mut input = Cursor::new(&tokens, Span::call_site());
    let mut krate = CratePath::default();
    while !input.is_empty() {
        if !input.peek_keyword("crate") {
            let rest: TokenStream = input.rest().iter().cloned().collect();
            return Err(Error::new_spanned(
                &rest,
                format!("unexpected argument: `{rest}`"),
            ));
        }
        krate.parse_argument(&mut input)?;
        if !input.is_empty() {
            input.expect_punct(',')?;
        }
    }
    Ok(krate)
}

/// An empty `PinnedDrop` impl for a path self type, so that the error above stays the only one.
fn placeholder_impl(input: &ImplBlock, krate: &CratePath) -> Option<TokenStream> {
    if !is_path_type(&input.self_ty) {
        return None;
    }
    let impl_generics = input.generics.impl_generics();
    let where_clause = input.generics.where_tokens();
    let self_ty = &input.self_ty[..];
    Some(quote! {
        impl #impl_generics #krate::__private::PinnedDrop for #self_ty #where_clause {
            unsafe fn drop(self: #krate::__private::Pin<&mut Self>) {}
        }
    })
}

/// Accepts exactly `impl PinnedDrop for Path { fn drop(self: Pin<&mut Self>) { ... } }`;
/// `tokens` are those of the whole impl.
fn validate_impl(item: &ImplBlock, tokens: &[TokenTree]) -> Result<()> {
    const TRAIT_MESSAGE: &str =
        "#[pinned_drop] may only be used on implementation for the `PinnedDrop` trait";

    for attr in item.attrs.iter().chain(&item.inner_attrs) {
        if attr.is("pinned_drop") {
            return Err(Error::new_spanned(
                attr,
                "duplicate #[pinned_drop] attribute",
            ));
        }
    }
    let Some((trait_path, _)) = &item.trait_ else {
        return Err(Error::new_spanned(&item.self_ty, TRAIT_MESSAGE));
    };
    if !matches!(&trait_path[..], [TokenTree::Ident(ident)] if is_name(ident, "PinnedDrop")) {
        return Err(Error::new_spanned(trait_path, TRAIT_MESSAGE));
    }
    if let Some(bang) = &item.polarity {
        let trait_path = &trait_path[..];
        return Err(Error::new_spanned(
            &quote!(#bang #trait_path),
            TRAIT_MESSAGE,
        ));
    }
    if let Some(unsafety) = &item.unsafety {
        return Err(Error::new_spanned(
            unsafety,
            "implementing the trait `PinnedDrop` is not unsafe",
        ));
    }
    if item.items.is_empty() {
        return Err(Error::new_spanned(
            &tokens,
            "not all trait items implemented, missing: `drop`",
        ));
    }
    if !is_path_type(&item.self_ty) {
        return Err(Error::new_spanned(
            &item.self_ty,
            "implementing the trait `PinnedDrop` on this type is unsupported",
        ));
    }

    for (index, impl_item) in item.items.iter().enumerate() {
        match impl_item {
            ImplItem::Const(tokens, ident) => return Err(not_a_member(tokens, "const", ident)),
            ImplItem::Type(tokens, ident) => return Err(not_a_member(tokens, "type", ident)),
            ImplItem::Fn(method) => {
                validate_sig(&method.sig)?;
                if index != 0 {
                    return Err(Error::new_spanned(
                        &**method,
                        "duplicate definitions with name `drop`",
                    ));
                }
            }
            ImplItem::Other(tokens) => {
                return Err(Error::new_spanned(
                    tokens,
                    "unsupported item in #[pinned_drop] impl",
                ));
            }
        }
    }
    Ok(())
}

/// The error for the associated `kind` item `ident`, which `PinnedDrop` does not have.
fn not_a_member(item: &TokenStream, kind: &str, ident: &Ident) -> Error {
    Error::new_spanned(
        item,
        format!("{kind} `{ident}` is not a member of trait `PinnedDrop`"),
    )
}

/// Accepts exactly the signature `fn drop(self: Pin<&mut Self>)`, optionally `-> ()`.
fn validate_sig(sig: &Signature) -> Result<()> {
    let ident = &sig.ident;
    if !is_name(ident, "drop") {
        return Err(Error::new_spanned(
            ident,
            format!("method `{ident}` is not a member of trait `PinnedDrop`"),
        ));
    }
    if let Some(ty) = &sig.output_ty {
        let is_unit = matches!(&ty[..], [TokenTree::Group(unit)]
            if unit.delimiter() == Delimiter::Parenthesis && unit.stream().is_empty());
        if !is_unit {
            return Err(Error::new_spanned(
                ty,
                "method `drop` must return the unit type",
            ));
        }
    }
    match sig.inputs.len() {
        0 => return Err(Error::new(sig.paren.span(), RECEIVER_MESSAGE)),
        1 => {}
        _ => return Err(Error::new_spanned(&sig.input_tokens(), RECEIVER_MESSAGE)),
    }
    let receiver = &sig.inputs[0].0;
    if !is_pinned_receiver(receiver) {
        return Err(Error::new_spanned(receiver, RECEIVER_MESSAGE));
    }
    if let Some(unsafety) = sig
        .safety
        .as_ref()
        .filter(|safety| ident_eq(safety, "unsafe"))
    {
        return Err(Error::new_spanned(
            unsafety,
            "implementing the method `drop` is not unsafe",
        ));
    }
    Ok(())
}

/// Whether `arg` is a receiver typed `...Pin<&mut Self>`.
fn is_pinned_receiver(arg: &FnArg) -> bool {
    let Some((_, ty)) = arg
        .receiver
        .as_ref()
        .and_then(|receiver| receiver.ty.as_ref())
    else {
        return false;
    };
    // A `$ty` fragment arrives in a group without delimiters.
    let ty = flatten_none(ty.iter().cloned().collect());
    let Some(segments) = path_segments(&ty) else {
        return false;
    };
    let Some((last, Some(arguments))) = segments.last() else {
        return false;
    };
    let [(argument, _)] = &split_commas(arguments)[..] else {
        return false;
    };
    let reference = match argument {
        [TokenTree::Punct(ampersand), TokenTree::Punct(apostrophe), TokenTree::Ident(_), rest @ ..]
            if ampersand.as_char() == '&' && apostrophe.as_char() == '\'' =>
        {
            rest
        }
        [TokenTree::Punct(ampersand), rest @ ..] if ampersand.as_char() == '&' => rest,
        _ => return false,
    };
    is_name(last, "Pin")
        && matches!(reference, [TokenTree::Ident(mutability), TokenTree::Ident(self_ty)]
            if ident_eq(mutability, "mut") && ident_eq(self_ty, "Self"))
}

/// Rewrites a validated block into an impl of the hidden `PinnedDrop` whose `drop` calls `__drop_inner`.
fn expand_impl(item: &ImplBlock, krate: &CratePath) -> TokenStream {
    let (trait_path, for_token) = item
        .trait_
        .as_ref()
        .expect("internal error: a validated inherent impl");
    let span = Span::call_site().located_at(trait_path[0].span());
    let runtime = krate.at(span);
    let trait_path = quote_spanned!(span=> #runtime::__private::PinnedDrop);
    let Some(ImplItem::Fn(method)) = item.items.first() else {
        panic!("internal error: a validated impl whose first item is no method");
    };
    let method = drop_method(method, &item.generics, &item.self_ty, krate);

    let attrs = &item.attrs;
    let header = item.impl_header();
    let self_ty = &item.self_ty[..];
    let where_clause = item.generics.where_tokens();
    let inner_attrs = &item.inner_attrs;
    let mut body = quote!(#inner_attrs #method);
    let mut braces = crate::syntax::Group::new(Delimiter::Brace, std::mem::take(&mut body));
    braces.set_span(item.brace_span());
    quote! {
        #attrs
        #[doc(hidden)]
        #header #trait_path #for_token #self_ty #where_clause #braces
    }
}

/// The first parameter of a validated `drop`, its receiver, and the comma after it.
fn first_receiver(sig: &Signature) -> (&FnArg, &Receiver, &Option<Punct>) {
    let (arg, comma) = &sig.inputs[0];
    let receiver = arg
        .receiver
        .as_ref()
        .expect("internal error: drop() should have a receiver");
    (arg, receiver, comma)
}

/// The user's `drop` as `unsafe fn drop`, which hands the pinned value to the user's body, moved
/// into a function `__drop_inner` with `Self` replaced.
fn drop_method(
    method: &ImplItemFn,
    generics: &Generics,
    self_ty: &[TokenTree],
    krate: &CratePath,
) -> TokenStream {
    let sig = &method.sig;
    let (arg, receiver, comma) = first_receiver(sig);
    let self_token = &receiver.self_token;
    let inputs = {
        let mut inputs = receiver.with_mutability(&arg.attrs, None);
        comma.to_tokens(&mut inputs);
        inputs
    };

    let drop_inner = inner_fn(method, self_ty, generics);
    let unsafe_token = Ident::new("unsafe", Span::call_site().located_at(sig.fn_token.span()));
    let outer_attrs = outer_fn_attrs(&method.attrs, false);
    let inner_attrs = outer_fn_attrs(&method.attrs, true);
    let deprecated = method
        .attrs
        .iter()
        .any(|attr| attr.is("deprecated") || attr.is("cfg_attr"));
    let vis = method.vis_and_defaultness();
    let signature = sig.with(
        Some(&unsafe_token),
        &sig.ident,
        &sig.generics,
        inputs,
        sig.output.clone(),
    );
    let routine_input = routine_input(method, generics, self_ty, krate);
    let outer_body = outer_body(
        &drop_inner,
        &routine_input,
        &sig.ident,
        self_token,
        krate,
        deprecated,
    );
    let mut body = Group::new(Delimiter::Brace, quote!(#inner_attrs #outer_body));
    body.set_span(method.brace_span());
    quote!(#outer_attrs #vis #signature #body)
}

/// The statements of the outer `unsafe fn drop` named `name`: the routine `drop_inner` in a
/// block of its own and its call, and around them a stand-in for the routine that fails to
/// compile. Errors of the call are reported at `name`.
///
/// An attribute can remove the routine: a `cfg` that `cfg_attr` hides, `#[test]` outside of
/// tests, an attribute macro. The call then finds the stand-in, and never an item of the user's
/// that is named `__drop_inner` too; function names are not hygienic.
///
/// `deprecated` tells whether the routine may be `#[deprecated]`, directly or through
/// `cfg_attr`: only then does the call allow the lint, which a `forbid` around the impl would
/// refuse to lift.
fn outer_body(
    drop_inner: &TokenStream,
    routine_input: &TokenStream,
    name: &Ident,
    self_token: &Ident,
    krate: &CratePath,
    deprecated: bool,
) -> TokenStream {
    let span = name.span();
    // Called through a safe function pointer, to which a function that needs
    // `#[target_feature]`s does not coerce: the generated `Drop` impl must not
    // run such a routine without a check that the features are there. The
    // routine's own `#[deprecated]` is meant for its callers, and this is none.
    let routine = Ident::new("__routine", Span::mixed_site().located_at(span));
    let allow = deprecated.then(|| quote_spanned!(span=> #[allow(deprecated)]));
    let call = quote_spanned! {span=>
        #allow
        let #routine: fn(#routine_input) = __drop_inner;
        #routine(#self_token);
    };
    quote! {
        fn __drop_inner(_: impl #krate::__private::DropRoutineExists) {}
        {
            #drop_inner
            #call
        }
    }
}

/// The parameter type of the routine as the outer `drop` writes it: `_`, the receiver's type
/// where the routine names a lifetime parameter of the method, or the pinned self type where it
/// names one of the impl.
///
/// The routine declares its own copy of the impl's parameters, so a lifetime that its body
/// names counts for `single_use_lifetimes` as used once, in the impl's self type; written out
/// here it counts twice, as in a `Drop` impl written by hand.
fn routine_input(
    method: &ImplItemFn,
    generics: &Generics,
    self_ty: &[TokenTree],
    krate: &CratePath,
) -> TokenStream {
    let mut routine = method.sig.output.clone();
    routine.extend(method.stmts.iter().cloned());
    if names_lifetime_param(&routine, &method.sig.generics) {
        let (_, receiver, _) = first_receiver(&method.sig);
        if let Some((_, ty)) = &receiver.ty {
            return ReplaceReceiver(self_ty).replaced_type(&ty.iter().cloned().collect());
        }
    }
    if !names_lifetime_param(&routine, generics) {
        return quote!(_);
    }
    let runtime = krate.at(Span::call_site());
    quote!(#runtime::__private::Pin<&mut #self_ty>)
}

/// The attributes of the routine that the outer `unsafe fn drop` takes too, the inner (`#![...]`)
/// or the outer ones.
///
/// The lints that the routine expects fire in the inner function, whose own copy of the
/// expectation they fulfil; on the outer one it stays an allowance.
fn outer_fn_attrs(attrs: &[Attribute], inner: bool) -> TokenStream {
    let mut tokens = TokenStream::new();
    for attr in attrs {
        if attr.is_inner() != inner || !is_inert(attr) {
            continue;
        }
        if attr.is("expect") {
            tokens.extend(attr.renamed("allow"));
        } else {
            attr.to_tokens(&mut tokens);
        }
    }
    tokens
}

/// Whether `attr` may stay on the outer `unsafe fn drop` as well: documentation, lint levels and
/// `cfg`. Anything else, `#[target_feature]` above all, stays on the inner function only, which
/// then fails to coerce to the safe function pointer it is called through; `cfg_attr` may hide
/// any of them.
fn is_inert(attr: &Attribute) -> bool {
    ["doc", "allow", "warn", "deny", "forbid", "expect", "cfg"]
        .iter()
        .any(|name| attr.is(name))
}

/// The user's `drop` as a free function `__drop_inner` with the impl's generics, taking
/// `__self` (or `mut __self`) in place of the typed receiver, with `Self` replaced.
fn inner_fn(method: &ImplItemFn, self_ty: &[TokenTree], generics: &Generics) -> TokenStream {
    let mut generics = generics.clone();
    let self_ty = self_ty_named(&mut generics, self_ty);
    let (body_self_ty, alias) = if is_punct(self_ty.first(), '<') {
        let (alias, declaration) = self_alias(&generics, &self_ty);
        (alias, Some(declaration))
    } else {
        (self_ty.clone(), None)
    };

    let replace = ReplaceReceiver(&self_ty);
    let sig = &method.sig;
    let (arg, receiver, comma) = first_receiver(sig);
    let Some((_, ty)) = &receiver.ty else {
        unreachable!("drop() should have a typed receiver");
    };
    let attrs = &arg.attrs;
    let mutability = &receiver.mutability;
    let self_ident = receiver_ident(receiver.self_token.span());
    let ty = replace.replaced_type(&ty.iter().cloned().collect());
    let mut inputs = quote!(#attrs #mutability #self_ident: #ty);
    comma.to_tokens(&mut inputs);
    let output = replace.replaced_type(&sig.output);
    // The method's own lifetimes, which its receiver may name, are the routine's too.
    let generics = replace.replaced_generics(&generics.with_lifetimes_of(&sig.generics));
    let ident = Ident::new("__drop_inner", Span::call_site());
    let safety = sig.safety.as_ref();
    let signature = sig.with(safety, &ident, &generics, inputs, output);

    let outer_attrs = method.attrs_placed(false);
    let inner_attrs = method.attrs_placed(true);
    let vis = &method.vis;
    let stmts = ReplaceReceiver(&body_self_ty).replaced_block(&method.stmts);
    quote! {
        #[cfg_attr(clippy, allow(clippy::missing_const_for_fn, clippy::needless_pass_by_value, clippy::single_call_fn))]
        #outer_attrs
        #vis #signature {
            #inner_attrs
            fn __drop_inner() {}
            #alias
            #stmts
        }
    }
}

/// The self type `self_ty` with each lifetime it elides named, as one more lifetime parameter
/// of the routine's `generics`.
///
/// Written where the body has `Self`, an elided lifetime would be elided anew each time: in a
/// function type (`fn(&Self) -> &str`) it would be one more lifetime of that function's own,
/// and no alias may elide one.
fn self_ty_named(generics: &mut Generics, self_ty: &[TokenTree]) -> Vec<TokenTree> {
    let mut elided = Vec::new();
    let self_ty = name_elided(self_ty, &mut elided);
    for lifetime in elided.iter().rev() {
        generics.insert_lifetime(lifetime);
    }
    self_ty
}

/// The alias `__Self` through which the routine's body names a qualified self type
/// (`<Foo as Id>::Out`), and the statement that declares it there.
///
/// Such a type may stand wherever a type does, but on stable Rust no struct pattern or
/// expression (`Self { x }`) may name a type so, and an alias may. The alias takes the
/// routine's generic parameters without bounds: a valid impl has lifetimes only, since a type
/// or const parameter would be unconstrained; `self_ty` elides none of them.
fn self_alias(generics: &Generics, self_ty: &[TokenTree]) -> (Vec<TokenTree>, TokenStream) {
    let alias_name = Ident::new("__Self", Span::call_site());
    let ty_generics = generics.ty_generics();
    let alias: Vec<TokenTree> = quote!(#alias_name #ty_generics).into_iter().collect();
    let params = generics.params_without_bounds();
    let declaration = quote!(type #alias_name<#params> = #self_ty;);
    (alias, declaration)
}

/// `tokens` of a type with each lifetime it elides (`'_`, `&T`) named with a fresh lifetime,
/// recorded in `elided`; function types, whose elided lifetimes are their own, stay as they are.
fn name_elided(tokens: &[TokenTree], elided: &mut Vec<TokenStream>) -> Vec<TokenTree> {
    let fresh = |span: Span, elided: &mut Vec<TokenStream>| {
        let name = format!("__elided{}", elided.len());
        let lifetime: TokenStream = [
            TokenTree::Punct(crate::syntax::punct('\'', Spacing::Joint, span)),
            TokenTree::Ident(Ident::new(&name, Span::mixed_site().located_at(span))),
        ]
        .into_iter()
        .collect();
        elided.push(lifetime.clone());
        lifetime
    };
    let mut out = Vec::new();
    let mut index = 0;
    while let Some(token) = tokens.get(index) {
        match token {
            TokenTree::Punct(punct)
                if punct.as_char() == '\''
                    && matches!(tokens.get(index + 1), Some(TokenTree::Ident(ident)) if ident_eq(ident, "_")) =>
            {
                out.extend(fresh(tokens[index + 1].span(), elided));
                index += 2;
                continue;
            }
            TokenTree::Punct(punct) if punct.as_char() == '&' => {
                out.push(TokenTree::Punct(crate::syntax::punct(
                    '&',
                    Spacing::Alone,
                    punct.span(),
                )));
                if !is_punct(tokens.get(index + 1), '\'') {
                    out.extend(fresh(punct.span(), elided));
                }
            }
            // `fn(&u8)` and `Fn(&u8)` elide in a scope of their own.
            TokenTree::Ident(ident)
                if ident_eq(ident, "fn")
                    || matches!(tokens.get(index + 1), Some(TokenTree::Group(group)) if group.delimiter() == Delimiter::Parenthesis) =>
            {
                let end = function_type_end(tokens, index + 1);
                out.extend(tokens[index..end].iter().cloned());
                index = end;
                continue;
            }
            TokenTree::Group(group) if group.delimiter() != Delimiter::Brace => {
                let inner: Vec<TokenTree> = group.stream().into_iter().collect();
                let mut new = Group::new(
                    group.delimiter(),
                    name_elided(&inner, elided).into_iter().collect(),
                );
                new.set_span(group.span());
                out.push(TokenTree::Group(new));
            }
            token => out.push(token.clone()),
        }
        index += 1;
    }
    out
}

/// The end of a function type or `Fn(...)` sugar whose parameters start at `start`: after its
/// return type, at a top-level `,` or an unmatched `>`.
fn function_type_end(tokens: &[TokenTree], start: usize) -> usize {
    let mut index = start + 1;
    if !(is_punct(tokens.get(index), '-') && is_punct(tokens.get(index + 1), '>')) {
        return index.min(tokens.len());
    }
    index += 2;
    let mut depth = 0_usize;
    while let Some(token) = tokens.get(index) {
        match token {
            TokenTree::Punct(punct) if punct.as_char() == ',' && depth == 0 => break,
            TokenTree::Punct(punct) if punct.as_char() == '<' => depth += 1,
            TokenTree::Punct(punct)
                if punct.as_char() == '>' && !is_punct(tokens.get(index - 1), '-') =>
            {
                if depth == 0 {
                    break;
                }
                depth -= 1;
            }
            _ => {}
        }
        index += 1;
    }
    index
}

#[cfg(test)]
mod tests {
    use super::{attribute, validate_sig};
    use crate::syntax::{lex, spaced, Error, ImplBlock, ImplItem, Span, TokenStream, TokenTree};

    /// `source` read as an impl block and printed back, so that spacing never decides a comparison.
    fn printed(source: &str) -> String {
        spaced(lex(source))
    }

    #[test]
    fn accepted_signatures() {
        for source in [
            "fn drop(self: Pin<&mut Self>)",
            "fn drop(self: Pin<&mut Self>) -> ()",
            "fn drop(mut self: Pin<&mut Self>)",
            "fn drop(self: core::pin::Pin<&mut Self>)",
            "fn drop(self: Pin<&'a mut Self>)",
            "const async extern \"C\" fn drop<T>(self: Pin<&mut Self>) where T: Copy",
        ] {
            let tokens: Vec<TokenTree> = lex(&format!("impl Foo {{ {source} {{}} }}"))
                .into_iter()
                .collect();
            let item = ImplBlock::read(&tokens).expect("an impl block");
            let Some(ImplItem::Fn(method)) = item.items.first() else {
                panic!("`{source}` is not read as a method");
            };
            let result = validate_sig(&method.sig);
            assert!(result.is_ok(), "`{source}` is rejected: {result:?}");
        }
    }

    /// The body of the rewritten `drop` around the inner function `inner`, which takes
    /// `#[cfg_attr(clippy, allow(...))] {inner}` after the lints it allows, with the runtime
    /// crate at `krate`; a routine without `#[deprecated]` or `cfg_attr`.
    fn outer_body(krate: &str, inner: &str) -> String {
        format!(
            "fn __drop_inner(_: impl {krate}::__private::DropRoutineExists) {{}} {{ \
             #[cfg_attr(clippy, allow(clippy::missing_const_for_fn, clippy::needless_pass_by_value, clippy::single_call_fn))] \
             {inner} let __routine: fn(_) = __drop_inner; __routine(self); }}"
        )
    }

    #[test]
    fn expansion() {
        let cases = [
            (
                "impl<T> PinnedDrop for Foo<T> { fn drop(mut self: Pin<&mut Self>) { self.x = 0; } }",
                format!(
                    "#[doc(hidden)] impl<T> ::kelvane::__private::PinnedDrop for Foo<T> {{ \
                     unsafe fn drop(self: Pin<&mut Self>) {{ {} }} }}",
                    outer_body(
                        "::kelvane",
                        "fn __drop_inner<T>(mut __self: Pin<&mut Foo<T>>) { fn __drop_inner() {} __self.x = 0; }",
                    ),
                ),
            ),
            (
                "#[cfg(all())] impl<T: Clone> PinnedDrop for Foo<T> where T: Copy { \
                 /// Doc.\n #[inline] fn drop<U>(self: core::pin::Pin<&mut Self>) -> () { Self::new(&self); } }",
                format!(
                    "#[cfg(all())] #[doc(hidden)] impl<T: Clone> ::kelvane::__private::PinnedDrop for Foo<T> where T: Copy {{ \
                     /// Doc.\n unsafe fn drop<U>(self: core::pin::Pin<&mut Self>) -> () {{ {} }} }}",
                    outer_body(
                        "::kelvane",
                        "/// Doc.\n #[inline] \
                         fn __drop_inner<T: Clone>(__self: core::pin::Pin<&mut Foo<T>>) -> () where T: Copy { \
                         fn __drop_inner() {} <Foo<T>>::new(&__self); }",
                    ),
                ),
            ),
            // Names are read plain or raw: `r#cfg` stays on the outer function as `cfg` does,
            // `r#inline` goes to the inner one only.
            (
                "impl r#PinnedDrop for Foo { \
                 #[r#cfg(all())] #[r#inline] fn r#drop(self: r#Pin<&mut Self>) {} }",
                format!(
                    "#[doc(hidden)] impl ::kelvane::__private::PinnedDrop for Foo {{ \
                     #[r#cfg(all())] unsafe fn r#drop(self: r#Pin<&mut Self>) {{ {} }} }}",
                    outer_body(
                        "::kelvane",
                        "#[r#cfg(all())] #[r#inline] \
                         fn __drop_inner(__self: r#Pin<&mut Foo>) { fn __drop_inner() {} }",
                    ),
                ),
            ),
            // A qualified self type reaches the body through an alias, which struct patterns
            // and expressions can name; the lifetimes it elides outside of function types
            // become parameters of the alias and the routine.
            (
                "impl<'a: 'b, 'b> PinnedDrop for <&Foo as Id<'a, '_, fn(&u8)>>::Out { \
                 fn drop(self: Pin<&mut Self>) { let Self { x } = &*self; Self::f(x); } }",
                format!(
                    "#[doc(hidden)] impl<'a: 'b, 'b> ::kelvane::__private::PinnedDrop \
                     for <&Foo as Id<'a, '_, fn(&u8)>>::Out {{ \
                     unsafe fn drop(self: Pin<&mut Self>) {{ {} }} }}",
                    outer_body(
                        "::kelvane",
                        "fn __drop_inner<'__elided0, '__elided1, 'a: 'b, 'b>(\
                         __self: Pin<&mut <&'__elided0 Foo as Id<'a, '__elided1, fn(&u8)>>::Out>) { \
                         fn __drop_inner() {} \
                         type __Self<'__elided0, '__elided1, 'a, 'b> = \
                         <&'__elided0 Foo as Id<'a, '__elided1, fn(&u8)>>::Out; \
                         let __Self::<'__elided0, '__elided1, 'a, 'b> { x } = &*__self; \
                         <__Self<'__elided0, '__elided1, 'a, 'b>>::f(x); }",
                    ),
                ),
            ),
            // An expectation is met in the inner function; the outer one allows the lint.
            (
                "impl PinnedDrop for Foo { #[r#expect(unused)] fn drop(self: Pin<&mut Self>) {} }",
                format!(
                    "#[doc(hidden)] impl ::kelvane::__private::PinnedDrop for Foo {{ \
                     #[allow(unused)] unsafe fn drop(self: Pin<&mut Self>) {{ {} }} }}",
                    outer_body(
                        "::kelvane",
                        "#[r#expect(unused)] \
                         fn __drop_inner(__self: Pin<&mut Foo>) { fn __drop_inner() {} }",
                    ),
                ),
            ),
            // Only a routine that may be deprecated has its call allow the lint.
            (
                "impl PinnedDrop for Foo { #[cfg_attr(all(), deprecated)] fn drop(self: Pin<&mut Self>) {} }",
                format!(
                    "#[doc(hidden)] impl ::kelvane::__private::PinnedDrop for Foo {{ \
                     unsafe fn drop(self: Pin<&mut Self>) {{ {} }} }}",
                    outer_body(
                        "::kelvane",
                        "#[cfg_attr(all(), deprecated)] \
                         fn __drop_inner(__self: Pin<&mut Foo>) { fn __drop_inner() {} }",
                    )
                    .replace("let __routine", "#[allow(deprecated)] let __routine"),
                ),
            ),
        ];
        for (input, expected) in cases {
            let output = attribute(&TokenStream::new(), lex(input));
            assert_eq!(spaced(output), printed(&expected), "expanding `{input}`");
        }
    }

    #[test]
    fn placeholder_follows_an_error_for_path_self_types_only() {
        let placeholder =
            "impl<T: Clone> ::kelvane::__private::PinnedDrop for Foo<T> where T: Copy { \
                           unsafe fn drop(self: ::kelvane::__private::Pin<&mut Self>) {} }";
        let cases = [
            (
                "impl<T: Clone> PinnedDrop for Foo<T> where T: Copy {}",
                true,
            ),
            (
                "impl<T: Clone> Drop for Foo<T> where T: Copy { fn drop(&mut self) {} }",
                true,
            ),
            (
                "impl PinnedDrop for &Foo { fn drop(self: Pin<&mut Self>) {} }",
                false,
            ),
        ];
        for (input, has_placeholder) in cases {
            let output = spaced(attribute(&TokenStream::new(), lex(input)));
            assert!(
                output.starts_with(": : core : : compile_error !"),
                "`{input}` gives `{output}`"
            );
            assert_eq!(
                output.ends_with(&printed(placeholder)),
                has_placeholder,
                "`{input}` gives `{output}`"
            );
            assert_eq!(
                output.matches("compile_error").count(),
                1,
                "`{input}` gives `{output}`"
            );
        }
    }

    #[test]
    fn crate_argument() {
        let valid = "impl PinnedDrop for Foo { fn drop(self: Pin<&mut Self>) {} }";
        let empty = "impl PinnedDrop for Foo {}";
        let expanded = format!(
            "#[doc(hidden)] impl kv::__private::PinnedDrop for Foo {{ \
             unsafe fn drop(self: Pin<&mut Self>) {{ {} }} }}",
            outer_body(
                "kv",
                "fn __drop_inner(__self: Pin<&mut Foo>) { fn __drop_inner() {} }"
            ),
        );
        // The placeholder after an error names the given path, or `::kelvane` when the
        // arguments themselves are wrong.
        let placeholder = |krate: &str| {
            format!(
                "impl {krate}::__private::PinnedDrop for Foo {{ \
                 unsafe fn drop(self: {krate}::__private::Pin<&mut Self>) {{}} }}"
            )
        };
        let failed = |message: &str, krate: &str| {
            let mut tokens = Error::new(Span::call_site(), message).into_compile_error();
            tokens.extend(lex(&placeholder(krate)));
            spaced(tokens)
        };
        let cases = [
            ("crate = kv", valid, printed(&expanded)),
            ("crate = \"kv\",", valid, printed(&expanded)),
            (
                "crate = kv",
                empty,
                failed("not all trait items implemented, missing: `drop`", "kv"),
            ),
            (
                "crate = kv, foo",
                valid,
                failed("unexpected argument: `foo`", "::kelvane"),
            ),
            (
                "foo, crate = kv",
                valid,
                failed("unexpected argument: `foo , crate = kv`", "::kelvane"),
            ),
            (
                "crate = kv, crate = kv",
                valid,
                failed("duplicate `crate` argument", "::kelvane"),
            ),
        ];
        for (args, input, expected) in cases {
            let args: TokenStream = args.parse().expect("test arguments lex");
            let output = attribute(&args, lex(input));
            assert_eq!(spaced(output), expected, "`{args}` on `{input}`");
        }
    }

    #[test]
    fn crate_path_that_a_type_parameter_would_capture() {
        let message = "`crate` path may not start with `kv`, the name of a generic parameter";
        // A const parameter lives among values; the output names the path only among types.
        for (impl_generics, rejected) in [("<kv>", true), ("<'kv, const kv: usize>", false)] {
            let input = format!(
                "impl{impl_generics} PinnedDrop for Foo<kv> {{ fn drop(self: Pin<&mut Self>) {{}} }}"
            );
            let args: TokenStream = "crate = kv".parse().expect("test arguments lex");
            let output = attribute(&args, lex(&input)).to_string();
            assert_eq!(
                output.contains(message),
                rejected,
                "for `{input}`: {output}"
            );
        }
    }
}
